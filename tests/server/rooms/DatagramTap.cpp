#include "server/rooms/DatagramTap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zarvel::testing {

namespace {

bool ToSocketAddress(const std::string& text, sockaddr_in& out) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(uint16_t(std::stoi(text.substr(colon + 1))));
    return inet_pton(AF_INET, text.substr(0, colon).c_str(), &out.sin_addr) == 1;
}

}  // namespace

DatagramTap::DatagramTap(const std::string& serviceAddress) {
    sockaddr_in service{};
    if (!ToSocketAddress(serviceAddress, service)) return;
    clientSide_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    serviceSide_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (clientSide_ < 0 || serviceSide_ < 0 ||
        bind(clientSide_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(clientSide_, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        connect(serviceSide_, reinterpret_cast<sockaddr*>(&service), sizeof service) != 0)
        return;
    address_ = "127.0.0.1:" + std::to_string(ntohs(local.sin_port));
    thread_ = std::thread([this] { Run(); });
}

DatagramTap::~DatagramTap() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (clientSide_ >= 0) close(clientSide_);
    if (serviceSide_ >= 0) close(serviceSide_);
}

std::vector<std::vector<uint8_t>> DatagramTap::Captured() const {
    std::lock_guard lock(mutex_);
    return captured_;
}

void DatagramTap::Replay(const std::vector<std::vector<uint8_t>>& datagrams) {
    for (const auto& d : datagrams) send(serviceSide_, d.data(), d.size(), 0);
}

void DatagramTap::Run() {
    sockaddr_in client{};
    bool haveClient = false;
    std::vector<uint8_t> buffer(65536);
    while (!stop_) {
        pollfd fds[2] = {{clientSide_, POLLIN, 0}, {serviceSide_, POLLIN, 0}};
        if (poll(fds, 2, 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            ssize_t n = recvfrom(clientSide_, buffer.data(), buffer.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 0) {
                client = from;
                haveClient = true;
                {
                    std::lock_guard lock(mutex_);
                    captured_.emplace_back(buffer.begin(), buffer.begin() + n);
                }
                send(serviceSide_, buffer.data(), size_t(n), 0);
            }
        }
        if (fds[1].revents & POLLIN) {
            ssize_t n = recv(serviceSide_, buffer.data(), buffer.size(), 0);
            if (n >= 0 && haveClient)
                sendto(clientSide_, buffer.data(), size_t(n), 0,
                       reinterpret_cast<sockaddr*>(&client), sizeof client);
        }
    }
}

}  // namespace zarvel::testing
