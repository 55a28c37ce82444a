/*
 * Ties a request's life to its handle, which shares an HttpTransfer with the client that fills it
 * in. Cancel is the common way out, used by the destructor and by move assignment. An empty handle
 * has no transfer, and its reply says "no request".
 */
#include "platform/http/HttpRequest.h"

#include "platform/core/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpTransfer.h"

namespace zarvel::platform {

HttpRequest::HttpRequest(std::shared_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}

HttpRequest& HttpRequest::operator=(HttpRequest&& o) noexcept {
    // Without this check a self-move would cancel the request it is meant to keep.
    if (this != &o) {
        Cancel();
        transfer_ = std::move(o.transfer_);
    }
    return *this;
}

HttpRequest::~HttpRequest() {
    Cancel();
}

HttpRequest HttpRequest::Get(const std::string& url, const HttpOptions& options) {
    return HttpClient::Get().StartGet(url, options);
}

HttpRequest HttpRequest::PostForm(const std::string& url, const HttpForm& form,
                                  const HttpOptions& options) {
    return HttpClient::Get().StartPost(url, form, options);
}

bool HttpRequest::isDone() const {
    return transfer_ && transfer_->done;
}

const HttpReply& HttpRequest::reply() const {
    static const HttpReply kNoRequest{0, {}, "no request", {}, {}};
    return transfer_ ? transfer_->reply : kNoRequest;
}

void HttpRequest::OnComplete(std::function<void(const HttpReply&)> callback) {
    // A cancelled transfer is also done, so it is ruled out before the branch that calls back at
    // once.
    if (transfer_ && transfer_->cancelled) return;
    if (!transfer_ || transfer_->done) {
        callback(reply());
        return;
    }
    transfer_->onComplete = std::move(callback);
}

void HttpRequest::Cancel() {
    if (!transfer_) return;
    if (!transfer_->done && transfer_->client)
        transfer_->client->Abort(transfer_.get());
    else
        transfer_->onComplete = nullptr;
}

// The condition also turns true after a cancel, since Abort sets done. Its copy of transfer_ keeps
// the flag alive without the handle.
void HttpRequest::await_suspend(Task::Handle h) const {
    // The engine checks the flag once a frame, after the client's poll of that frame.
    Engine::Get().ScheduleTask(h, 0, -1, [t = transfer_] { return t->done; });
}

}  // namespace zarvel::platform
