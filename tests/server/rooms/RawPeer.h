#pragma once
// A bare ENet peer that speaks bytes to the room service: for messages the real client
// would never send.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rooms/RoomProtocol.h"

struct _ENetHost;
struct _ENetPeer;

namespace zarvel::testing {

class RawPeer {
public:
    // Connects to the service from `source` (any 127.x.y.z address is this machine's own).
    explicit RawPeer(const std::string& address, const std::string& source = "");
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return connected_; }
    bool disconnected() const { return disconnected_; }
    void SendBytes(const std::vector<uint8_t>& bytes, uint8_t channel = 0);
    void Send(const platform::rooms::Message& m) { SendBytes(platform::rooms::Encode(m)); }
    // Services the host until a message with this code arrives or the time is up.
    std::optional<platform::rooms::Message> WaitFor(platform::rooms::MessageCode code,
                                                    int timeoutMs = 2000);
    // Services the host for a while, keeping what arrives.
    void Pump(int ms);

    // The datagram ENet itself sends for one unreliable message of the stream channel, with
    // this peer's slot and session on the service and the given sequence number.
    std::vector<uint8_t> LoneStreamDatagram(const std::vector<uint8_t>& message,
                                            uint16_t sequence) const;
    // ENet's disconnect command, as this peer would send it on its own, with or without the
    // acknowledge flag and the sent time in the header.
    std::vector<uint8_t> DisconnectDatagram(bool acknowledge, bool sentTime) const;
    // Bytes sent as one datagram from this peer's own socket to the service.
    void SendDatagram(const std::vector<uint8_t>& datagram);

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    bool disconnected_ = false;
    std::vector<platform::rooms::Message> inbox_;
};

}  // namespace zarvel::testing
