#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Task.h"
#include "platform/http/HttpForm.h"
#include "platform/http/HttpReply.h"

namespace zarvel::platform {

struct HttpTransfer;

// The handle of one request in flight. Whoever holds it owns the request: dropping or
// reassigning the handle cancels the transfer and its callback, so a behaviour that keeps
// its request as a field never hears back after it is gone. A Task awaits it with
// `HttpReply reply = co_await HttpRequest::Get(url);` and resumes on the main loop; a
// task that dies with its owner takes the request with it.
class HttpRequest {
public:
    HttpRequest() = default;
    explicit HttpRequest(std::shared_ptr<HttpTransfer> transfer);
    HttpRequest(HttpRequest&& o) noexcept = default;
    HttpRequest& operator=(HttpRequest&& o) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    // Through the engine's HTTP client (added when missing).
    static HttpRequest Get(const std::string& url, const HttpOptions& options = {});
    static HttpRequest PostForm(const std::string& url, const HttpForm& form,
                                const HttpOptions& options = {});

    bool valid() const { return transfer_ != nullptr; }
    bool isDone() const;
    // The reply once done; an empty reply before (and for an empty handle, an error).
    const HttpReply& reply() const;
    // Runs once, on the main loop, when the request finishes (at once when it already
    // has). Never called after Cancel or once the handle is gone.
    void OnComplete(std::function<void(const HttpReply&)> callback);
    // Stops the transfer; the reply then says "cancelled". Finished requests are kept.
    void Cancel();

    bool await_ready() const noexcept { return !transfer_ || isDone(); }
    void await_suspend(Task::Handle h) const;
    // A copy, so that `co_await` on a temporary request leaves nothing dangling.
    HttpReply await_resume() const { return reply(); }

private:
    std::shared_ptr<HttpTransfer> transfer_;
};

}  // namespace zarvel::platform
