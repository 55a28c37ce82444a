// The relay's own path for stream frames, beside ENet: a datagram that is one frame of a
// player in a room is taken as it is read (RoomService::Take), and each copy leaves as a
// datagram of the service's making (RoomService::SendDirect). Everything else is ENet's.
#include <enet/enet.h>
#include <enet/protocol.h>

#include <array>
#include <cstring>

#include "DatagramBatch.h"
#include "RoomService.h"

namespace zarvel::roomservice {

int RoomService::Intercept(ENetHost* host, ENetEvent*) {
    if (!servicing_) return 0;
    std::span<const uint8_t> datagram(host->receivedData, host->receivedDataLength);
    return servicing_->Take(host, datagram, host->receivedAddress,
                            batch::LastArrivalNs(host->socket))
               ? 1
               : 0;
}

bool RoomService::TakeReadAhead(void* shard, std::span<const uint8_t> datagram,
                                const ENetAddress& from, int64_t arrivalNs) {
    return servicing_ &&
           servicing_->Take(static_cast<Shard*>(shard)->host, datagram, from, arrivalNs);
}

bool RoomService::Take(ENetHost* host, std::span<const uint8_t> datagram, const ENetAddress& from,
                       int64_t arrivalNs) {
    // The header's first word carries the sender's slot.
    if (datagram.size() < 2) return false;
    size_t slot = ((size_t(datagram[0]) << 8) | datagram[1]) & ENET_PROTOCOL_MAXIMUM_PEER_ID;
    if (slot >= host->peerCount) return false;
    ENetPeer& enet = host->peers[slot];
    auto* peer = static_cast<Peer*>(enet.data);
    if (!peer || enet.address.host != from.host || enet.address.port != from.port) return false;
    // Once one of its datagrams is ENet's this round, so are the rest; the first one's
    // arrival stands for them.
    if (peer->heldRound == round_) return false;
    peer->arrivalRound = round_;
    peer->arrivalNs = arrivalNs;
    if (!IsLoneStreamCommand(*host, enet, datagram)) {
        peer->heldRound = round_;
        return false;
    }
    constexpr size_t kPayload = sizeof(enet_uint16) + sizeof(ENetProtocolSendUnreliable);
    if (!peer->cut) OnPacket(*peer, datagram.subspan(kPayload));
    return true;
}

bool RoomService::IsLoneStreamCommand(const ENetHost& host, const ENetPeer& from,
                                      std::span<const uint8_t> data) {
    // Most of what racers send is one stream frame a datagram. Such a datagram is taken
    // whole, after ENet's own checks (its peer, in its session, one whole command of the
    // stream channel, in order with the channel's reliable commands), and handed on as ENet
    // would hand it over, without ENet's copies, allocations and queues. ENet drops a frame
    // older than the last one it delivered; the receiving game's ENet does that too.
    constexpr size_t kHead = sizeof(enet_uint16);  // no sent time: nothing to acknowledge
    constexpr size_t kCommand = sizeof(ENetProtocolSendUnreliable);
    if (data.size() < kHead + kCommand) return false;
    unsigned word = (unsigned(data[0]) << 8) | data[1];
    unsigned session =
        (word & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    if ((word & ENET_PROTOCOL_HEADER_FLAG_MASK) || from.state != ENET_PEER_STATE_CONNECTED ||
        from.outgoingPeerID >= ENET_PROTOCOL_MAXIMUM_PEER_ID || session != from.incomingSessionID)
        return false;
    ENetProtocolSendUnreliable command;
    std::memcpy(&command, data.data() + kHead, kCommand);
    if (command.header.command != ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE ||
        command.header.channelID != wire::kStreamChannel ||
        command.header.channelID >= from.channelCount)
        return false;
    size_t length = ENET_NET_TO_HOST_16(command.dataLength);
    const ENetChannel& channel = from.channels[command.header.channelID];
    return kHead + kCommand + length == data.size() && length <= host.maximumPacketSize &&
           ENET_NET_TO_HOST_16(command.header.reliableSequenceNumber) ==
               channel.incomingReliableSequenceNumber;
}

bool RoomService::SendDirect(Peer& to, std::span<const uint8_t> prefix,
                             std::span<const uint8_t> items) {
    // An unreliable message of the stream channel (a frame's copy, a pong) goes out as the
    // one command of a datagram of its own, numbered as ENet numbers its own. Only when
    // ENet has nothing queued for the peer: its queued packets would otherwise arrive after
    // a later-numbered frame and be dropped.
    ENetPeer* e = to.enet;
    constexpr size_t kHead = sizeof(enet_uint16);
    constexpr size_t kCommand = sizeof(ENetProtocolSendUnreliable);
    size_t length = prefix.size() + items.size();
    if (!e || e->state != ENET_PEER_STATE_CONNECTED || !enet_list_empty(&e->outgoingCommands) ||
        wire::kStreamChannel >= e->channelCount || kHead + kCommand + length > e->mtu ||
        prefix.size() > 16)
        return false;
    ENetChannel& channel = e->channels[wire::kStreamChannel];
    unsigned word = e->outgoingPeerID;
    if (e->outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID)
        word |= unsigned(e->outgoingSessionID) << ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    ENetProtocolSendUnreliable command{};
    command.header.command = ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE;
    command.header.channelID = wire::kStreamChannel;
    command.header.reliableSequenceNumber =
        ENET_HOST_TO_NET_16(channel.outgoingReliableSequenceNumber);
    command.unreliableSequenceNumber =
        ENET_HOST_TO_NET_16(enet_uint16(channel.outgoingUnreliableSequenceNumber + 1));
    command.dataLength = ENET_HOST_TO_NET_16(enet_uint16(length));
    std::array<uint8_t, kHead + kCommand + 16> head{};
    head[0] = uint8_t(word >> 8);
    head[1] = uint8_t(word);
    std::memcpy(head.data() + kHead, &command, kCommand);
    // An empty prefix may come without storage: memcpy must not be handed its null.
    if (!prefix.empty())
        std::memcpy(head.data() + kHead + kCommand, prefix.data(), prefix.size());
    const auto& sockets = sendSockets_[shards_[to.shard].address];
    if (!batch::Queue(sockets[to.shard % sockets.size()], e->address,
                      std::span(head.data(), kHead + kCommand + prefix.size()), items))
        return false;
    ++channel.outgoingUnreliableSequenceNumber;
    return true;
}

}  // namespace zarvel::roomservice
