#pragma once
// zarvel-rooms: rooms of at most two players on ENet. One thread owns every room, so each
// admission is decided whole before the next packet is read: two joins racing for the
// last seat never both get it.
#include <enet/enet.h>
#include <sys/epoll.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HandshakeGate.h"
#include "ServiceSettings.h"
#include "ServiceStats.h"
#include "StatsWriter.h"
#include "TokenBucket.h"
#include "platform/rooms/RoomProtocol.h"

namespace zarvel::roomservice {

namespace wire = zarvel::platform::rooms;

class RoomService {
public:
    explicit RoomService(ServiceSettings settings);
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // Binds every listen address; false with a message when one cannot be bound.
    bool Start(std::string& error);
    // The bound addresses, with the ports actually chosen.
    const std::vector<std::string>& addresses() const { return addresses_; }
    // Waits up to waitMs for traffic, handles it and runs the timers.
    void RunOnce(int waitMs);
    const ServiceStats& stats() const { return stats_; }
    void WriteStats();

private:
    using Clock = std::chrono::steady_clock;
    struct Room;

    enum PeerState : uint8_t { kFresh = 1, kWelcomed = 2, kInRoom = 4 };

    struct Peer {
        uint32_t id = 0;
        ENetPeer* enet = nullptr;
        size_t shard = 0;      // index of its ENet host
        bool counted = false;  // holds one of its address's places
        uint32_t source = 0;   // its IPv4 address, as ENet holds it
        bool fromSource = false;  // holds one of its source address's places
        PeerState state = kFresh;
        std::string name;
        bool inLobby = false;
        bool wantsLobby = false;  // back to the lobby after leaving a room
        bool cut = false;         // refused or cut off; its packets are ignored
        Clock::time_point cutAt;  // when; a peer that has not gone a timeout later is dropped
        Room* room = nullptr;
        Clock::time_point connectedAt;
        Clock::time_point lastHeard;  // its last message the service could use
        TokenBucket messages;
        TokenBucket bytes;
        // When its messages of the current round reached the machine (the first one ENet
        // handles, or the frame taken straight from the socket).
        uint64_t arrivalRound = 0;
        int64_t arrivalNs = 0;
        // The round in which a datagram of its was left to ENet: its later ones of the
        // round go to ENet too, so its messages stay in order.
        uint64_t heldRound = 0;
    };

    struct Room {
        uint64_t seq = 0;
        std::string name;
        uint8_t maxMembers = wire::kMaxMembers;
        bool open = true;
        std::vector<Peer*> members;  // the master client first
        std::vector<wire::WireObject> objects;
    };

    using Handler = void (RoomService::*)(Peer&, wire::Message&, std::span<const uint8_t>);
    // A handler that reads the packet itself, without the decoder building a message.
    using RawHandler = void (RoomService::*)(Peer&, std::span<const uint8_t>);
    struct Route {
        uint8_t allowed = 0;  // PeerState bits
        Handler handler = nullptr;
        RawHandler raw = nullptr;
    };
    // One ENet host: a listen address has several, sharing its port.
    struct Shard {
        ENetHost* host = nullptr;
        size_t address = 0;  // index into addresses_
        size_t slots = 0;    // peer slots it was created with
        Clock::time_point lastServiced{};
        bool dirty = false;  // packets queued since its last flush
        size_t gate = 0;     // its index in the handshake gate
    };
    // What a datagram ENet is about to read is to the service.
    enum class Datagram { Garbage, Connect, Other };
    static const std::array<Route, 256>& Routes();

    void Handle(ENetEvent& event);
    void OnConnect(ENetPeer* enet);
    void OnDisconnect(ENetPeer* enet);
    // Forgets the peer at once, whatever state ENet holds it in; nothing is reported for it.
    void DropNow(Peer& p);
    void CheckPeers(Clock::time_point now);
    void OnPacket(Peer& peer, std::span<const uint8_t> packet);

    void OnHello(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnPing(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnJoinLobby(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnLeaveLobby(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnCreateRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnJoinRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnJoinRandomRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnJoinOrCreateRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnLeaveRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnSetRoomOpen(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnCall(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnCreateObject(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnDestroyObject(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnStream(Peer& p, std::span<const uint8_t> raw);

    void Send(Peer& to, const wire::Message& m);
    void SendRaw(Peer& to, const std::vector<uint8_t>& bytes, uint8_t channel);
    void Refuse(Peer& p, wire::RefuseCause cause, const std::string& reason);

    void EnterLobby(Peer& p);
    void LeaveLobbyOf(Peer& p);
    void Admit(Peer& p, Room& room, bool created);
    void RemoveFromRoom(Peer& p, bool tellPeer);
    void UpdateJoinable(Room& room);
    wire::msg::RoomList ListForLobby() const;
    std::string ChooseRoomName();

    void Service(Shard& shard, bool due);
    void FlushAll();
    // ENet's hook for each datagram it reads, before it handles it, and the socket layer's
    // for each datagram read ahead of ENet.
    static int Intercept(ENetHost* host, ENetEvent* event);
    static bool TakeReadAhead(void* shard, std::span<const uint8_t> datagram,
                              const ENetAddress& from, int64_t arrivalNs);
    bool Take(ENetHost* host, std::span<const uint8_t> datagram, const ENetAddress& from,
              int64_t arrivalNs);
    bool Screen(ENetHost* host, std::span<const uint8_t> datagram, const ENetAddress& from);
    static Datagram Classify(const ENetHost& host, std::span<const uint8_t> datagram,
                             const ENetAddress& from);
    static bool IsLoneStreamCommand(const ENetHost& host, const ENetPeer& from,
                                    std::span<const uint8_t> datagram);
    bool SendDirect(Peer& to, std::span<const uint8_t> prefix, std::span<const uint8_t> items);
    void RunTimers();
    void FitPeerWindow(Shard& shard);

    // Counts rounds (one host's datagrams of one pass), and the service being serviced:
    // ENet's datagram hook has no context of its own.
    static inline uint64_t round_ = 0;
    static inline RoomService* servicing_ = nullptr;
    static inline Shard* servicingShard_ = nullptr;

    ServiceSettings settings_;
    std::vector<Shard> shards_;
    int epoll_ = -1;  // every shard's socket, by shard index
    std::vector<epoll_event> ready_;
    std::vector<std::string> addresses_;
    std::vector<size_t> addressPeers_;  // peers holding a place at each address
    std::unordered_map<uint32_t, size_t> sourcePeers_;  // peers holding a place by source
    HandshakeGate gate_;
    bool connectedInRound_ = false;  // a handshake completed in the round being serviced
    uint64_t garbage_ = 0;  // datagrams dropped as nobody's before ENet read them
    // Each address's shards send from the same address and port, so the service's own
    // datagrams to an address's players leave through a few of its sockets, in one call
    // each a round (a few, not one: each socket's send buffer holds what it sent until the
    // receiver has read it).
    std::vector<std::vector<ENetSocket>> sendSockets_;
    std::vector<int64_t> relayedArrivals_;  // of the frames relayed since the last flush
    std::unordered_map<uint32_t, std::unique_ptr<Peer>> peers_;
    std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
    std::map<uint64_t, Room*> joinable_;  // open rooms with a free seat, oldest first
    std::unordered_set<Peer*> lobby_;
    uint32_t nextPeerId_ = 1;
    uint64_t nextRoomSeq_ = 1;
    bool roomsChanged_ = false;
    Clock::time_point lastRoomList_{};
    Clock::time_point lastIdleCheck_{};
    Clock::time_point lastStats_{};
    std::string lastStatsJson_;
    ServiceStats stats_;
    std::unique_ptr<StatsWriter> statsWriter_;  // set when there is a stats file
};

}  // namespace zarvel::roomservice
