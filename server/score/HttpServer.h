#pragma once
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace zarvel::score {

// The service's HTTP/1.1 server. A few event loops accept and read connections, so a
// connection that trickles its request costs a socket and a small buffer, never a thread;
// only whole requests go to the handlers, which run on a pool of worker threads (a score
// post waits there for its commit). Handlers see the request and fill the reply in the
// shapes of cpp-httplib (path, query, headers, body, the route's matches).
//
// What one client may cost is bounded: every request must arrive whole (headers and
// body) within a deadline, headers are capped in bytes and in lines (431), bodies in
// bytes (413), and connections are capped overall and per address.
class HttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Sends the reply of a request; callable once, from any thread.
    using Respond = std::function<void(httplib::Response)>;
    // A handler that answers later: it starts on the event loop, must not wait there, and
    // calls respond exactly once, at once or from another thread (a score post answers
    // from the commit that made it durable, holding no thread while it waits).
    using Deferred = std::function<void(const httplib::Request&, Respond respond)>;
    using ExceptionHandler =
        std::function<void(const httplib::Request&, httplib::Response&, std::exception_ptr)>;

    struct Limits {
        // The whole of each request, from the end of the previous reply (or the accept)
        // to its last body byte. An idle keep-alive connection closes after it too.
        double requestSeconds = 10;
        size_t headerBytes = 16 * 1024;
        size_t headerLines = 100;
        size_t bodyBytes = 64 * 1024;
        size_t connections = 20000;
        size_t connectionsPerAddress = 64;
        // Addresses the per-address cap does not apply to (balancers in front of us).
        std::vector<std::string> exempt;
        int loops = 0;      // event loops; 0: one per two cores
        int workers = 256;  // requests handled at once
    };

    // Where a route's handler runs: on a worker when it may wait (for a commit, a password
    // hash, a database write), on the event loop when it answers at once.
    enum class Runs { OnWorker, OnLoop };

    explicit HttpServer(Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // A route: a plain path, or an ECMAScript pattern matched against the whole path (its
    // groups in Request::matches).
    void Get(const std::string& pattern, Handler handler, Runs runs = Runs::OnWorker);
    void Post(const std::string& pattern, Handler handler, Runs runs = Runs::OnWorker);
    void PostDeferred(const std::string& pattern, Deferred handler);
    // Sees every reply of status 400 and above whose body is empty, the server's own (no
    // route, refused request) among them.
    void SetErrorHandler(Handler handler);
    void SetExceptionHandler(ExceptionHandler handler);
    // Headers every reply carries unless its handler set them.
    void SetDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers);

    // Binds and listens; the port (any free one for port 0), or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop; false when nothing was bound.
    bool Serve();
    // Safe from any thread; Serve returns once the requests in progress are answered.
    void Stop();

    size_t OpenConnections() const { return open_.load(); }

private:
    struct Route {
        std::string method;
        std::string path;  // a plain path, compared as is
        std::regex pattern;
        bool plain = true;
        Runs runs = Runs::OnWorker;
        Handler handler;
        Deferred deferred;  // set for a route that answers later
    };
    class Connection;
    class Loops;
    friend class Connection;

    // The route of a request (its matches filled in), or none.
    const Route* Find(httplib::Request& req) const;
    // Fills the reply of a whole request: the route's handler, or 404.
    void Handle(const Route* route, httplib::Request& req, httplib::Response& res) const;
    void Finish(const httplib::Request& req, httplib::Response& res) const;
    // The exception handler's reply to what a handler threw.
    void Failed(const httplib::Request& req, httplib::Response& res) const;
    // A connection from the address may open; false when a cap is reached.
    bool Open(const std::string& address, int* status);
    void Close(const std::string& address);
    void Accept();

    Limits limits_;
    std::vector<Route> routes_;
    Handler errorHandler_;
    ExceptionHandler exceptionHandler_;
    std::vector<std::pair<std::string, std::string>> defaultHeaders_;
    std::mutex addressMutex_;
    std::unordered_map<std::string, size_t> perAddress_;
    std::atomic<size_t> open_{0};
    std::unique_ptr<Loops> loops_;
};

}  // namespace zarvel::score
