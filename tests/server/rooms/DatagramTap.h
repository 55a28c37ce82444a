#pragma once
// A UDP relay between one client and the room service that keeps what the client sent: the
// service sees the tap's own socket as the client, so the tap can replay the client's
// datagrams from the very address they came from.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvel::testing {

class DatagramTap {
public:
    explicit DatagramTap(const std::string& serviceAddress);
    ~DatagramTap();
    DatagramTap(const DatagramTap&) = delete;
    DatagramTap& operator=(const DatagramTap&) = delete;

    bool running() const { return thread_.joinable(); }
    // Where the client connects instead of the service.
    const std::string& address() const { return address_; }
    // What the client sent to the service so far, in order.
    std::vector<std::vector<uint8_t>> Captured() const;
    // Sends the datagrams to the service again, from the client's address as the service
    // knows it.
    void Replay(const std::vector<std::vector<uint8_t>>& datagrams);

private:
    void Run();

    int clientSide_ = -1;   // bound on loopback, the client's way in
    int serviceSide_ = -1;  // connected to the service
    std::string address_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> captured_;
    std::thread thread_;
};

}  // namespace zarvel::testing
