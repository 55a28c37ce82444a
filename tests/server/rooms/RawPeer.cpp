#include "server/rooms/RawPeer.h"

#include <enet/enet.h>
#include <enet/protocol.h>

#include <chrono>

#include "platform/rooms/RoomNames.h"

namespace zarvel::testing {

namespace wire = platform::rooms;

RawPeer::RawPeer(const std::string& address, const std::string& source) {
    enet_initialize();
    ENetAddress from{};
    if (!source.empty() && enet_address_set_host(&from, source.c_str()) != 0) return;
    host_ = enet_host_create(source.empty() ? nullptr : &from, 1, wire::kChannelCount, 0, 0);
    ENetAddress a;
    std::string hostName;
    if (!host_ || !platform::SplitHostPort(address, hostName, a.port) ||
        enet_address_set_host(&a, hostName.c_str()) != 0)
        return;
    peer_ = enet_host_connect(host_, &a, wire::kChannelCount, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!connected_ && std::chrono::steady_clock::now() < deadline) Pump(10);
}

RawPeer::~RawPeer() {
    if (host_) {
        // The immediate form needs no further servicing, which a host about to be destroyed could
        // not give.
        if (peer_ && connected_ && !disconnected_) enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
        enet_host_destroy(host_);
    }
}

void RawPeer::SendBytes(const std::vector<uint8_t>& bytes, uint8_t channel) {
    if (!peer_) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                       channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once the send succeeds; after a failure it is still ours to destroy.
    if (enet_peer_send(peer_, channel, p) != 0) enet_packet_destroy(p);
    enet_host_flush(host_);
}

std::vector<uint8_t> RawPeer::LoneStreamDatagram(const std::vector<uint8_t>& message,
                                                 uint16_t sequence) const {
    if (!peer_) return {};
    // The first two bytes carry the peer slot with the session number above it, high byte first:
    // slot 1 in session 2 gives 0x2001, sent as 0x20 0x01. No sent-time flag is set, so the
    // command follows directly.
    unsigned word = peer_->outgoingPeerID |
                    (unsigned(peer_->outgoingSessionID) << ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    // The reliable sequence number stays zero, as on a channel that has carried no reliable
    // message. Only the unreliable number comes from the caller, and the peer's own counters do
    // not move.
    ENetProtocolSendUnreliable command{};
    command.header.command = ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE;
    command.header.channelID = wire::kStreamChannel;
    command.unreliableSequenceNumber = ENET_HOST_TO_NET_16(sequence);
    command.dataLength = ENET_HOST_TO_NET_16(uint16_t(message.size()));
    std::vector<uint8_t> out{uint8_t(word >> 8), uint8_t(word)};
    auto* c = reinterpret_cast<const uint8_t*>(&command);
    out.insert(out.end(), c, c + sizeof command);
    out.insert(out.end(), message.begin(), message.end());
    return out;
}

std::vector<uint8_t> RawPeer::DisconnectDatagram(bool acknowledge, bool sentTime) const {
    if (!peer_) return {};
    unsigned word = peer_->outgoingPeerID |
                    (unsigned(peer_->outgoingSessionID) << ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    if (sentTime) word |= ENET_PROTOCOL_HEADER_FLAG_SENT_TIME;
    std::vector<uint8_t> out{uint8_t(word >> 8), uint8_t(word)};
    if (sentTime) out.insert(out.end(), {0x12, 0x34});
    ENetProtocolDisconnect command{};
    command.header.command = ENET_PROTOCOL_COMMAND_DISCONNECT;
    if (acknowledge) command.header.command |= ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
    command.header.channelID = 0xFF;
    command.header.reliableSequenceNumber =
        ENET_HOST_TO_NET_16(uint16_t(peer_->outgoingReliableSequenceNumber + 1));
    auto* c = reinterpret_cast<const uint8_t*>(&command);
    out.insert(out.end(), c, c + sizeof command);
    return out;
}

void RawPeer::SendDatagram(const std::vector<uint8_t>& datagram) {
    if (!peer_) return;
    // ENetBuffer wants a non-const pointer, though sending only reads the bytes.
    ENetBuffer buffer{const_cast<uint8_t*>(datagram.data()), datagram.size()};
    enet_socket_send(host_->socket, &peer_->address, &buffer, 1);
}

void RawPeer::Pump(int ms) {
    if (!host_) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        ENetEvent e;
        // Waits up to 1 ms for an event, so the outer loop does not spin, then drains what is
        // ready. Even with ms at 0 the host is serviced once.
        while (enet_host_service(host_, &e, 1) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                auto d = wire::Decode({e.packet->data, e.packet->dataLength});
                // Bytes that do not decode are dropped without a trace in the inbox.
                if (d.status == wire::DecodeStatus::Ok) inbox_.push_back(std::move(d.message));
                enet_packet_destroy(e.packet);
            }
        }
    } while (std::chrono::steady_clock::now() < deadline);
}

std::optional<wire::Message> RawPeer::WaitFor(wire::MessageCode code, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The inbox is searched before the clock is read, so a message kept by an earlier Pump is
        // found at once and one from the last Pump still counts. The oldest match is taken; other
        // messages stay for later waits.
        for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
            if (wire::CodeOf(*it) == code) {
                wire::Message m = std::move(*it);
                inbox_.erase(it);
                return m;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        Pump(5);
    }
}

}  // namespace zarvel::testing
