/*
 * Runs HTTP requests side by side on one libcurl multi handle, moved on by Poll. Start builds an
 * Entry that owns the libcurl side and shares an HttpTransfer with the caller's handle. Poll lets
 * libcurl work, copies results into the replies through Finish, takes entries out through Remove
 * and only then runs callbacks. A request that cannot be started waits in failedAtStart, so its
 * caller hears of it from the next Poll. The lists have no lock, so calls belong on the thread
 * that polls.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/http/HttpTransfer.h"

namespace zarvel::platform {

namespace {

// libcurl wants its global setup done before other calls, and the flag keeps it to one run per
// process however many clients are created.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A tiny positive time is raised to 1 ms: 0.0004 s would truncate to 0, which libcurl reads as no
// limit for CURLOPT_TIMEOUT_MS. 1.5 s gives 1500.
long Millis(double seconds) {
    return seconds <= 0 ? 0 : std::max(1L, long(seconds * 1000));
}

}  // namespace

struct HttpClient::Impl {
    // Held by unique_ptr because libcurl keeps raw pointers to the entry, its errorText and its
    // postBody, so its address must not change when the vector grows.
    struct Entry {
        std::shared_ptr<HttpTransfer> transfer;
        CURL* easy = nullptr;
        std::string body;
        std::string postBody;  // libcurl reads it in place while sending
        size_t maxBytes = 0;
        bool tooLarge = false;
        curl_slist* headers = nullptr;
        char errorText[CURL_ERROR_SIZE] = {};

        // The easy handle goes first, since it still refers to the header list. A queued one must
        // already be out of the multi handle, which Remove sees to.
        ~Entry() {
            if (easy) curl_easy_cleanup(easy);
            if (headers) curl_slist_free_all(headers);
        }
    };

    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Entry>> entries;
    // Requests that could not be handed to libcurl; they fail at the next poll like any other.
    std::vector<std::shared_ptr<HttpTransfer>> failedAtStart;
    double connectTimeout = kDefaultConnectTimeout;
    double totalTimeout = kDefaultTotalTimeout;

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* e = static_cast<Entry*>(user);
        size_t n = size * count;
        // Checked before appending: with a limit of 100 and 90 bytes held, 10 more fit and 11
        // abort.
        if (e->body.size() + n > e->maxBytes) {
            e->tooLarge = true;
            return 0;  // aborts the transfer
        }
        e->body.append(data, n);
        return n;
    }

    // Takes the entry out of libcurl and the list; its transfer lives on in its handle.
    std::shared_ptr<HttpTransfer> Remove(Entry* e) {
        // Detached before the erase below destroys the entry and cleans up its easy handle. e
        // dangles after this call, so the caller must be done with it.
        curl_multi_remove_handle(multi, e->easy);
        auto it = std::find_if(entries.begin(), entries.end(),
                               [e](const auto& p) { return p.get() == e; });
        auto transfer = e->transfer;
        transfer->client = nullptr;
        transfer->done = true;
        entries.erase(it);
        return transfer;
    }

    // Must run before Remove, because the strings libcurl hands out here belong to the easy
    // handle.
    void Finish(Entry& e, CURLcode result) {
        HttpReply& r = e.transfer->reply;
        long status = 0;
        curl_easy_getinfo(e.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = int(status);
        char* text = nullptr;
        if (curl_easy_getinfo(e.easy, CURLINFO_CONTENT_TYPE, &text) == CURLE_OK && text)
            r.contentType = text;
        if (curl_easy_getinfo(e.easy, CURLINFO_EFFECTIVE_URL, &text) == CURLE_OK && text)
            r.finalUrl = text;
        // Asked first, because a chunk refused in OnData also arrives here as a libcurl write
        // error, whose text would hide the real cause.
        if (e.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            r.error = "reply larger than " + std::to_string(e.maxBytes) + " bytes";
        } else if (result != CURLE_OK) {
            r.error = e.errorText[0] ? e.errorText : curl_easy_strerror(result);
        } else {
            r.body = std::move(e.body);
            if (status >= 400) r.error = "HTTP " + std::to_string(status);
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    InitCurlOnce();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Handles that outlive the client read "cancelled" and call nobody.
    while (!impl_->entries.empty()) Abort(impl_->entries.back()->transfer.get());
    while (!impl_->failedAtStart.empty()) Abort(impl_->failedAtStart.back().get());
    // Every easy handle has left the multi handle by now, the order libcurl asks for.
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient& HttpClient::Get() {
    if (auto* c = Current()) return *c;
    return Engine::Get().AddSystem<HttpClient>();
}

HttpClient* HttpClient::Current() {
    return Engine::Get().GetSystem<HttpClient>();
}

void HttpClient::SetDefaultTimeouts(double connectSeconds, double totalSeconds) {
    impl_->connectTimeout = connectSeconds;
    impl_->totalTimeout = totalSeconds;
}

size_t HttpClient::activeCount() const {
    return impl_->entries.size() + impl_->failedAtStart.size();
}

HttpRequest HttpClient::StartGet(const std::string& url, const HttpOptions& options) {
    return Start(url, nullptr, options);
}

HttpRequest HttpClient::StartPost(const std::string& url, const HttpForm& form,
                                  const HttpOptions& options) {
    std::string body = form.Encode();
    return Start(url, &body, options);
}

HttpRequest HttpClient::Start(const std::string& url, const std::string* postBody,
                              const HttpOptions& options) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->client = this;
    auto fail = [&](const std::string& why) {
        transfer->reply.error = why;
        // client stays set, so the handle can still cancel this transfer through Abort before Poll
        // reports it.
        impl_->failedAtStart.push_back(transfer);
        return HttpRequest(transfer);
    };
    if (!impl_->multi) return fail("the HTTP client could not start");

    auto e = std::make_unique<Impl::Entry>();
    e->transfer = transfer;
    e->maxBytes = options.maxReplyBytes;
    e->easy = curl_easy_init();
    if (!e->easy) return fail("the HTTP client could not start a request");
    CURL* c = e->easy;
    // Negative means unset and takes the client's value; 0 is kept and reaches libcurl as 0.
    double connect = options.connectTimeout < 0 ? impl_->connectTimeout : options.connectTimeout;
    double total = options.totalTimeout < 0 ? impl_->totalTimeout : options.totalTimeout;

    // The limits must hold, so a libcurl that refuses one of them refuses the request.
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L) ==
                  CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(std::max(0, options.maxRedirects))) ==
                  CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, Millis(connect)) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, Millis(total)) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(e->maxBytes)) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    if (!ok) return fail("the HTTP client refused the request's limits");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, e.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, e->errorText);
    curl_easy_setopt(c, CURLOPT_PRIVATE, e.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Zarvel/0.1");
    for (const std::string& line : options.headers)
        // A line break would let a value start a header of its own.
        if (line.find_first_of("\r\n") == std::string::npos)
            e->headers = curl_slist_append(e->headers, line.c_str());
    if (postBody) {
        // libcurl does not copy POSTFIELDS, so the caller's string, gone when StartPost returns,
        // is first copied into the entry.
        e->postBody = *postBody;
        e->headers =
            curl_slist_append(e->headers, "Content-Type: application/x-www-form-urlencoded");
        // No "Expect: 100-continue" pause before larger bodies.
        e->headers = curl_slist_append(e->headers, "Expect:");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(e->postBody.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, e->postBody.data());
    }
    if (e->headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, e->headers);
    // Each failing return up to here destroys e, and with it the easy handle and headers; after
    // the push the list owns them.
    if (curl_multi_add_handle(impl_->multi, c) != CURLM_OK)
        return fail("the HTTP client could not queue the request");
    impl_->entries.push_back(std::move(e));
    return HttpRequest(transfer);
}

void HttpClient::Poll() {
    int running = 0;
    if (!impl_->entries.empty()) curl_multi_perform(impl_->multi, &running);

    // Taking the list first means a request that fails to start inside a callback below waits for
    // the next Poll, instead of growing the list being walked.
    std::vector<std::shared_ptr<HttpTransfer>> finished = std::move(impl_->failedAtStart);
    impl_->failedAtStart.clear();
    for (auto& t : finished) {
        t->client = nullptr;
        t->done = true;
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(impl_->multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        Impl::Entry* e = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &e);
        if (!e) continue;
        // The order matters: m is no longer valid once Remove has detached the handle, and e is
        // destroyed there.
        impl_->Finish(*e, m->data.result);
        finished.push_back(impl_->Remove(e));
    }
    // Every finished request reads done before any callback runs; a callback may start
    // or cancel requests, even its own.
    for (auto& t : finished) {
        // Empty when none was set, or when an earlier callback in this loop cancelled this
        // request.
        if (!t->onComplete) continue;
        // Moved out before the call, so a callback that drops its own handle does not destroy the
        // function that is running.
        auto callback = std::move(t->onComplete);
        t->onComplete = nullptr;
        callback(t->reply);
    }
}

// Works for a queued transfer and for one that failed at start; one already completed is in
// neither list and keeps its reply.
void HttpClient::Abort(HttpTransfer* transfer) {
    std::shared_ptr<HttpTransfer> t;
    auto it = std::find_if(impl_->entries.begin(), impl_->entries.end(),
                           [transfer](const auto& e) { return e->transfer.get() == transfer; });
    if (it != impl_->entries.end()) {
        t = impl_->Remove(it->get());
    } else {
        auto f = std::find_if(impl_->failedAtStart.begin(), impl_->failedAtStart.end(),
                              [transfer](const auto& p) { return p.get() == transfer; });
        if (f == impl_->failedAtStart.end()) return;
        t = *f;
        impl_->failedAtStart.erase(f);
    }
    t->client = nullptr;
    t->done = true;
    t->cancelled = true;
    t->onComplete = nullptr;
    t->reply = HttpReply{};
    t->reply.error = "cancelled";
}

}  // namespace zarvel::platform
