#include "RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace zarvel::score::test {
namespace {

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() < 0 ? 0 : int(left.count());
}

Clock::time_point After(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

RawConnection::RawConnection(RawConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RawConnection& RawConnection::operator=(RawConnection&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

RawConnection::~RawConnection() {
    Close();
}

void RawConnection::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RawConnection::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

bool RawConnection::Open(int port, const std::string& from) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Close();
        return false;
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(uint16_t(port));
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        Close();
        return false;
    }
    return true;
}

bool RawConnection::Send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return fd_ >= 0;
}

std::string RawConnection::ReadReply(double seconds) {
    const auto end = After(seconds);
    std::string got;
    while (fd_ >= 0) {
        const size_t head = got.find("\r\n\r\n");
        if (head != std::string::npos) {
            const std::string length = Header(got, "Content-Length");
            const size_t want = head + 4 + (length.empty() ? 0 : std::stoul(length));
            if (got.size() >= want) return got;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisLeft(end));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return got;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return got;
        got.append(buffer, size_t(n));
    }
    return got;
}

bool RawConnection::WaitClosed(double seconds) {
    const auto end = After(seconds);
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisLeft(end));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
    }
    return true;
}

bool RawConnection::Closed(std::string* got) {
    while (fd_ >= 0) {
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) return true;
        if (got) got->append(buffer, size_t(n));
    }
    return true;
}

int RawConnection::Status(const std::string& reply) {
    if (!reply.starts_with("HTTP/1.") || reply.size() < 12) return 0;
    return std::atoi(reply.c_str() + 9);
}

std::string RawConnection::Header(const std::string& reply, const std::string& name) {
    const std::string head = Lower(reply.substr(0, reply.find("\r\n\r\n")));
    const std::string key = "\r\n" + Lower(name) + ":";
    const size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const size_t start = reply.find_first_not_of(' ', at + key.size());
    const size_t end = reply.find("\r\n", start);
    return reply.substr(start, end - start);
}

std::string RawRequest(const std::string& method, const std::string& path,
                       const std::vector<std::string>& headers, const std::string& body) {
    std::string out = method + " " + path + " HTTP/1.1\r\n";
    if (std::none_of(headers.begin(), headers.end(),
                     [](const std::string& h) { return Lower(h).starts_with("host:"); }))
        out += "Host: 127.0.0.1\r\n";
    for (const auto& h : headers) out += h + "\r\n";
    if (method == "POST")
        out += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
    out += "\r\n" + body;
    return out;
}

}  // namespace zarvel::score::test
