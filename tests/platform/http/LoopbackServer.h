#pragma once
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/http/HttpClient.h"

namespace zarvel::test {

// An HTTP server on 127.0.0.1 and a port of its own, answering from its own thread.
// Register the routes on server before the first request.
class LoopbackServer {
public:
    LoopbackServer() {
        // Without it small replies wait out Nagle and the delayed ack, about 40 ms each.
        server.set_tcp_nodelay(true);
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() before the accept loop runs would be lost and leave the thread waiting.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        OpenGate();
        server.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // A handler can hold its reply until the test opens the gate (5 s at most).
    void WaitAtGate() {
        std::unique_lock lock(mutex_);
        gateCv_.wait_for(lock, std::chrono::seconds(5), [this] { return gateOpen_; });
    }
    void OpenGate() {
        {
            std::lock_guard lock(mutex_);
            gateOpen_ = true;
        }
        gateCv_.notify_all();
    }

    httplib::Server server;

private:
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable gateCv_;
    bool gateOpen_ = false;
};

// A loopback port with nobody listening: bound, then closed again.
inline int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    close(fd);
    return ntohs(a.sin_port);
}

// Runs frames until done() holds or 5 s of wall time have passed; true when it held.
inline bool FramesUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::Engine::Get().Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zarvel::test
