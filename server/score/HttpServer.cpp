#include "HttpServer.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace zarvel::score {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using ErrorCode = boost::system::error_code;

constexpr int kBacklog = 1024;
// What a refused request may still send us (read and dropped) before we close, so that
// our refusal is not lost to a reset.
constexpr size_t kDrainBytes = 16 << 20;
constexpr auto kStopWait = std::chrono::seconds(10);
// What an idle connection keeps of its buffers between requests.
constexpr size_t kKeptRoom = 16 * 1024;

int FromHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded (a malformed escape is kept as it is); in a query '+' is a space.
std::string Decode(std::string_view s, bool query) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%' && i + 2 < s.size() && FromHex(s[i + 1]) >= 0 && FromHex(s[i + 2]) >= 0) {
            out += char(FromHex(s[i + 1]) * 16 + FromHex(s[i + 2]));
            i += 2;
        } else {
            out += query && c == '+' ? ' ' : c;
        }
    }
    return out;
}

void ParseQuery(std::string_view query, httplib::Params& params) {
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        params.emplace(Decode(pair.substr(0, eq), true), eq == std::string_view::npos
                                                             ? std::string()
                                                             : Decode(pair.substr(eq + 1), true));
    }
}

bool Framing(const std::string& name) {
    return beast::iequals(name, "Content-Length") || beast::iequals(name, "Connection") ||
           beast::iequals(name, "Transfer-Encoding");
}

std::string Wire(const httplib::Response& res, bool keepAlive, bool head) {
    std::string out;
    out.reserve(256 + res.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(res.status);
    out += ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(res.status)));
    out.append(reason.data(), reason.size());
    out += "\r\n";
    for (const auto& [name, value] : res.headers) {
        if (Framing(name)) continue;
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "Content-Length: ";
    out += std::to_string(res.body.size());
    out += keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    if (!head) out += res.body;
    return out;
}

std::string Refusal(int status, std::string_view text) {
    httplib::Response res;
    res.status = status;
    res.set_content(std::string(text), "text/plain; charset=utf-8");
    return Wire(res, false, false);
}

}  // namespace

// The event loops, the acceptor on the first of them, the worker threads and what Stop
// waits for.
class HttpServer::Loops {
public:
    Loops(int loops, int workers) : pool(size_t(std::max(1, workers))) {
        for (int i = 0; i < std::max(1, loops); ++i) {
            contexts.push_back(std::make_unique<net::io_context>(1));
            guards.emplace_back(net::make_work_guard(*contexts.back()));
        }
    }

    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    net::thread_pool pool;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> retry;
    size_t next = 0;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<size_t> inFlight{0};
    std::atomic<bool> closing{false};
};

// One accepted connection: reads each request whole under its deadline, hands it to a
// worker and writes the reply; runs on its event loop only.
class HttpServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpServer& server, tcp::socket socket, std::string address, int port)
        : server_(server),
          limits_(server.limits_),
          stream_(std::move(socket)),
          buffer_(limits_.headerBytes + limits_.bodyBytes + 4096),
          address_(std::move(address)),
          port_(port) {}
    ~Connection() { server_.Close(address_); }

    void Start() { ReadHeader(); }
    net::any_io_executor Executor() { return stream_.get_executor(); }

private:
    using Parser = http::request_parser<http::string_body>;

    std::chrono::steady_clock::duration Deadline() const {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(limits_.requestSeconds));
    }

    void ReadHeader() {
        parser_.emplace();
        parser_->header_limit(std::uint32_t(std::min<size_t>(limits_.headerBytes, UINT32_MAX)));
        parser_->body_limit(limits_.bodyBytes);
        stream_.expires_after(Deadline());
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](ErrorCode ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(ErrorCode ec) {
        if (ec) return Refuse(ec);
        const auto& message = parser_->get();
        if (size_t(std::distance(message.begin(), message.end())) > limits_.headerLines)
            return Fail(431, "Request header fields too large");
        const bool expects = beast::iequals(message[http::field::expect], "100-continue");
        if (expects && !parser_->is_done()) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            return net::async_write(stream_, net::buffer(kContinue),
                                    [self = shared_from_this()](ErrorCode e, size_t) {
                                        if (e) return self->Close();
                                        self->ReadBody();
                                    });
        }
        ReadBody();
    }

    void ReadBody() {
        if (parser_->is_done()) return Dispatch();
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](ErrorCode ec, size_t) {
                             if (ec) return self->Refuse(ec);
                             self->Dispatch();
                         });
    }

    // A request that could not be read: refused with a status when it broke a limit or
    // the protocol; a timeout or a closed connection just ends it.
    void Refuse(ErrorCode ec) {
        if (ec == http::error::header_limit) return Fail(431, "Request header fields too large");
        if (ec == http::error::body_limit) return Fail(413, "Body too large");
        if (ec == http::error::buffer_overflow) return Fail(431, "Request too large");
        if (ec.category() == ErrorCode(http::error::end_of_stream).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
            return Fail(400, "Bad request");
        Close();
    }

    void Fail(int status, std::string_view text) {
        httplib::Request req;
        httplib::Response res;
        res.status = status;
        res.set_content(std::string(text), "text/plain; charset=utf-8");
        server_.Finish(req, res);
        out_ = Wire(res, false, false);
        stream_.expires_after(Deadline());
        net::async_write(stream_, net::buffer(out_),
                         [self = shared_from_this()](ErrorCode ec, size_t) {
                             if (ec) return self->Close();
                             self->Linger();
                         });
    }

    // After a refusal: no more replies; what the client still sends is dropped until it
    // closes, the drain budget is spent or the deadline passes.
    void Linger() {
        ErrorCode ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        drained_ = 0;
        Drain();
    }

    void Drain() {
        drain_.resize(16 * 1024);
        stream_.async_read_some(net::buffer(drain_),
                                [self = shared_from_this()](ErrorCode ec, size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kDrainBytes) return self->Close();
                                    self->Drain();
                                });
    }

    void Dispatch() {
        auto& message = parser_->get();
        auto req = std::make_shared<httplib::Request>();
        req->method = std::string(message.method_string());
        const std::string_view target(message.target().data(), message.target().size());
        req->target = std::string(target);
        const size_t question = target.find('?');
        req->path = Decode(target.substr(0, question), false);
        if (question != std::string_view::npos)
            ParseQuery(target.substr(question + 1), req->params);
        req->version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
        for (const auto& field : message)
            req->headers.emplace(std::string(field.name_string()), std::string(field.value()));
        req->body = std::move(message.body());
        req->remote_addr = address_;
        req->remote_port = port_;
        const bool keepAlive = message.keep_alive() && !server_.loops_->closing.load();
        const bool head = req->method == "HEAD";
        parser_.reset();
        ++server_.loops_->inFlight;
        const Route* route = server_.Find(*req);
        if (route && route->deferred) return Defer(route, std::move(req), keepAlive, head);
        if (!route || route->runs == Runs::OnLoop) {
            httplib::Response res;
            server_.Handle(route, *req, res);
            return Write(Wire(res, keepAlive, head), keepAlive);
        }
        net::post(server_.loops_->pool, [self = shared_from_this(), req, route, keepAlive, head] {
            httplib::Response res;
            self->server_.Handle(route, *req, res);
            auto wire = std::make_shared<std::string>(Wire(res, keepAlive, head));
            net::post(self->stream_.get_executor(),
                      [self, wire, keepAlive] { self->Write(std::move(*wire), keepAlive); });
        });
    }

    // Starts a deferred route on the loop; its reply comes back to the loop to be sent.
    void Defer(const Route* route, std::shared_ptr<httplib::Request> req, bool keepAlive,
               bool head) {
        auto once = std::make_shared<std::atomic<bool>>(false);
        HttpServer::Respond respond = [self = shared_from_this(), req, keepAlive, head,
                                       once](httplib::Response res) {
            if (once->exchange(true)) return;
            net::post(self->stream_.get_executor(),
                      [self, req, keepAlive, head, res = std::move(res)]() mutable {
                          if (res.status < 0) res.status = 200;
                          self->server_.Finish(*req, res);
                          self->Write(Wire(res, keepAlive, head), keepAlive);
                      });
        };
        try {
            route->deferred(*req, respond);
        } catch (...) {
            if (once->load()) return;  // answered already; what failed after is its own
            httplib::Response res;
            server_.Failed(*req, res);
            respond(std::move(res));
        }
    }

    void Write(std::string wire, bool keepAlive) {
        out_ = std::move(wire);
        stream_.expires_after(Deadline());
        net::async_write(stream_, net::buffer(out_),
                         [self = shared_from_this(), keepAlive](ErrorCode ec, size_t) {
                             self->Answered();
                             if (ec || !keepAlive) return self->Close();
                             self->out_.clear();
                             // An idle connection keeps no large request's room.
                             if (self->buffer_.size() == 0 && self->buffer_.capacity() > kKeptRoom)
                                 self->buffer_.shrink_to_fit();
                             if (self->out_.capacity() > kKeptRoom) self->out_.shrink_to_fit();
                             self->ReadHeader();
                         });
    }

    void Answered() {
        Loops& loops = *server_.loops_;
        if (--loops.inFlight == 0 && loops.closing) {
            std::lock_guard lock(loops.mutex);
            loops.changed.notify_all();
        }
    }

    void Close() {
        ErrorCode ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    HttpServer& server_;
    const Limits& limits_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    std::string out_;
    std::string drain_;
    size_t drained_ = 0;
    std::string address_;
    int port_;
};

HttpServer::HttpServer(Limits limits) : limits_(std::move(limits)) {
    if (limits_.loops <= 0)
        limits_.loops = int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
    loops_ = std::make_unique<Loops>(limits_.loops, limits_.workers);
}

HttpServer::~HttpServer() {
    Stop();
    if (loops_) {
        loops_->pool.join();
        for (auto& context : loops_->contexts) context->stop();
        for (auto& thread : loops_->threads)
            if (thread.joinable()) thread.join();
    }
    // Connections still held by the loops go with them, and give back their counts here.
    loops_.reset();
}

void HttpServer::Get(const std::string& pattern, Handler handler, Runs runs) {
    const bool plain = pattern.find_first_of("()[]|*+?\\^$.{}") == std::string::npos;
    routes_.push_back({"GET", pattern, plain ? std::regex() : std::regex(pattern), plain, runs,
                       std::move(handler), {}});
}

void HttpServer::Post(const std::string& pattern, Handler handler, Runs runs) {
    const bool plain = pattern.find_first_of("()[]|*+?\\^$.{}") == std::string::npos;
    routes_.push_back({"POST", pattern, plain ? std::regex() : std::regex(pattern), plain, runs,
                       std::move(handler), {}});
}

void HttpServer::PostDeferred(const std::string& pattern, Deferred handler) {
    Post(pattern, {}, Runs::OnLoop);
    routes_.back().deferred = std::move(handler);
}

void HttpServer::SetErrorHandler(Handler handler) {
    errorHandler_ = std::move(handler);
}

void HttpServer::SetExceptionHandler(ExceptionHandler handler) {
    exceptionHandler_ = std::move(handler);
}

void HttpServer::SetDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers) {
    defaultHeaders_ = std::move(headers);
}

const HttpServer::Route* HttpServer::Find(httplib::Request& req) const {
    const std::string_view method = req.method == "HEAD" ? "GET" : std::string_view(req.method);
    for (const auto& route : routes_) {
        if (route.method != method) continue;
        if (route.plain ? route.path == req.path
                        : std::regex_match(req.path, req.matches, route.pattern))
            return &route;
    }
    return nullptr;
}

void HttpServer::Handle(const Route* route, httplib::Request& req, httplib::Response& res) const {
    if (!route) {
        res.status = 404;
    } else {
        try {
            route->handler(req, res);
        } catch (...) {
            res = httplib::Response();
            Failed(req, res);
        }
        if (res.status < 0) res.status = 200;
    }
    Finish(req, res);
}

void HttpServer::Failed(const httplib::Request& req, httplib::Response& res) const {
    if (exceptionHandler_)
        exceptionHandler_(req, res, std::current_exception());
    else
        res.status = 500;
}

void HttpServer::Finish(const httplib::Request& req, httplib::Response& res) const {
    if (res.status >= 400 && res.body.empty() && errorHandler_) errorHandler_(req, res);
    for (const auto& [name, value] : defaultHeaders_)
        if (!res.has_header(name)) res.set_header(name, value);
}

bool HttpServer::Open(const std::string& address, int* status) {
    std::lock_guard lock(addressMutex_);
    if (open_.load() >= limits_.connections) {
        *status = 503;
        return false;
    }
    const bool exempt =
        std::find(limits_.exempt.begin(), limits_.exempt.end(), address) != limits_.exempt.end();
    size_t& mine = perAddress_[address];
    if (!exempt && mine >= limits_.connectionsPerAddress) {
        if (mine == 0) perAddress_.erase(address);
        *status = 429;
        return false;
    }
    ++mine;
    ++open_;
    return true;
}

void HttpServer::Close(const std::string& address) {
    std::lock_guard lock(addressMutex_);
    --open_;
    const auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

int HttpServer::Bind(const std::string& host, int port) {
    try {
        std::string name = host;
        if (name.size() > 2 && name.front() == '[' && name.back() == ']')
            name = name.substr(1, name.size() - 2);
        auto& context = *loops_->contexts.front();
        tcp::resolver resolver(context);
        const auto found =
            resolver.resolve(name, std::to_string(port), tcp::resolver::numeric_service);
        if (found.empty()) return -1;
        const tcp::endpoint endpoint = found.begin()->endpoint();
        tcp::acceptor acceptor(context);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen(kBacklog);
        const int bound = acceptor.local_endpoint().port();
        loops_->acceptor.emplace(std::move(acceptor));
        return bound;
    } catch (const std::exception& e) {
        spdlog::error("cannot listen on {}:{}: {}", host, port, e.what());
        return -1;
    }
}

void HttpServer::Accept() {
    Loops& loops = *loops_;
    auto& context = *loops.contexts[loops.next++ % loops.contexts.size()];
    const auto Accepted = [this](tcp::socket socket) {
        ErrorCode ec;
        const auto peer = socket.remote_endpoint(ec);
        if (ec) return;
        auto address = peer.address();
        if (address.is_v6() && address.to_v6().is_v4_mapped())
            address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
        const std::string text = address.to_string();
        int status = 0;
        if (!Open(text, &status)) {
            // Short and blocking: a fresh socket's send buffer takes it whole.
            static const std::string kBusy = Refusal(503, "Too many connections");
            static const std::string kMany = Refusal(429, "Too many connections from your address");
            net::write(socket, net::buffer(status == 429 ? kMany : kBusy), ec);
            socket.shutdown(tcp::socket::shutdown_both, ec);
            socket.close(ec);
            return;
        }
        socket.set_option(tcp::no_delay(true), ec);
        auto connection =
            std::make_shared<Connection>(*this, std::move(socket), text, int(peer.port()));
        auto executor = connection->Executor();
        net::post(executor, [connection] { connection->Start(); });
    };
    loops.acceptor->async_accept(
        context.get_executor(), [this, Accepted](ErrorCode ec, tcp::socket s) {
            if (ec == net::error::operation_aborted || !loops_->acceptor->is_open()) return;
            if (ec) {
                // Out of descriptors, most likely: try again shortly rather than spin.
                spdlog::warn("accept failed: {}", ec.message());
                loops_->retry.emplace(*loops_->contexts.front(), std::chrono::milliseconds(50));
                loops_->retry->async_wait([this](ErrorCode e) {
                    if (!e && loops_->acceptor->is_open()) Accept();
                });
                return;
            }
            Accept();
            Accepted(std::move(s));
        });
}

bool HttpServer::Serve() {
    if (!loops_->acceptor) return false;
    net::post(*loops_->contexts.front(), [this] { Accept(); });
    for (auto& context : loops_->contexts)
        loops_->threads.emplace_back([&context] { context->run(); });
    std::unique_lock lock(loops_->mutex);
    loops_->changed.wait(lock, [&] { return loops_->stopping; });
    lock.unlock();
    loops_->closing = true;
    net::post(*loops_->contexts.front(), [this] {
        ErrorCode ignored;
        loops_->acceptor->close(ignored);
        if (loops_->retry) loops_->retry->cancel();
    });
    lock.lock();
    loops_->changed.wait_for(lock, kStopWait, [&] { return loops_->inFlight == 0; });
    lock.unlock();
    loops_->pool.join();
    for (auto& context : loops_->contexts) context->stop();
    for (auto& thread : loops_->threads) thread.join();
    loops_->threads.clear();
    return true;
}

void HttpServer::Stop() {
    if (!loops_) return;
    std::lock_guard lock(loops_->mutex);
    loops_->stopping = true;
    loops_->changed.notify_all();
}

}  // namespace zarvel::score
