#pragma once
#include <memory>
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/http/HttpForm.h"
#include "platform/http/HttpReply.h"
#include "platform/http/HttpRequest.h"

namespace zarvel::platform {

struct HttpTransfer;

// The engine's HTTP client on libcurl's multi interface. Transfers advance once a frame in
// BeginFrame without ever waiting on the network, so a slow server never stalls a frame;
// name lookups run on libcurl's resolver threads. Completions (callbacks, and the tasks
// awaiting them later in the same frame) all run on the main loop.
//
// Every request is limited: only http and https, also on redirects, a bounded number of
// redirects, connect and total timeouts, and a maximum reply size after which the transfer
// is aborted and reported as failed.
class HttpClient : public EngineSystem {
public:
    HttpClient();
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The client of the running engine, added when missing. Add it at start-up.
    static HttpClient& Get();
    static HttpClient* Current();

    int order() const override { return -200; }
    void BeginFrame() override { Poll(); }

    HttpRequest StartGet(const std::string& url, const HttpOptions& options = {});
    HttpRequest StartPost(const std::string& url, const HttpForm& form,
                          const HttpOptions& options = {});

    // Advances every transfer without blocking and completes those that finished.
    void Poll();
    // Requests started and not yet completed.
    size_t activeCount() const;

    // Timeouts of requests that leave theirs unset, in seconds (total 0: none).
    void SetDefaultTimeouts(double connectSeconds, double totalSeconds);
    static constexpr double kDefaultConnectTimeout = 10;
    static constexpr double kDefaultTotalTimeout = 60;

    // For HttpRequest: stops one transfer and drops its callback.
    void Abort(HttpTransfer* transfer);

private:
    struct Impl;
    HttpRequest Start(const std::string& url, const std::string* postBody,
                      const HttpOptions& options);
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvel::platform
