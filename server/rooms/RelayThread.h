#pragma once
// One relay thread of zarvel-rooms: the ENet hosts it was given (one or more of each listen
// address's port-sharing group) and the peers the kernel hands to their sockets. A room's
// members may belong to two threads: what one thread has for a peer of another (a frame's
// copy, a room message) goes through that thread's mailbox, and the owner sends it, so each
// peer's ENet state and each socket is only ever touched by its own thread.
#include <enet/enet.h>
#include <sys/epoll.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DirectoryStore.h"
#include "HandshakeGate.h"
#include "RelayMailbox.h"
#include "RoomDirectory.h"
#include "ServiceSettings.h"
#include "ServiceStats.h"
#include "TokenBucket.h"
#include "platform/rooms/RoomProtocol.h"

namespace zarvel::roomservice {

namespace wire = zarvel::platform::rooms;

class RelayThread {
public:
    // What the threads of one service share; it outlives them.
    struct Shared {
        const ServiceSettings* settings = nullptr;
        RoomDirectory* directory = nullptr;
        HandshakeGate* gate = nullptr;
        std::vector<std::unique_ptr<RelayMailbox>>* mailboxes = nullptr;  // by thread
        std::atomic<uint32_t>* nextPeerId = nullptr;
        // With a shared directory: one connection to it per thread, by thread, and this
        // instance's id there. Empty when the service works alone.
        std::vector<std::unique_ptr<DirectoryStore>>* stores = nullptr;
        const std::string* instanceId = nullptr;
    };

    RelayThread(size_t index, Shared shared);
    ~RelayThread();
    RelayThread(const RelayThread&) = delete;
    RelayThread& operator=(const RelayThread&) = delete;

    // Takes one ENet host of the listen address of that index (its gate slot already
    // added); false with a message when its socket cannot be watched.
    bool AddHost(ENetHost* host, size_t address, size_t gateSlot, std::string& error);
    // Waits up to waitMs for traffic and mail, handles them and runs the timers. Only the
    // thread that runs it may call it.
    void RunOnce(int waitMs);
    // Its counters as it last published them; any thread may ask.
    ServiceStats Snapshot() const;
    // Publishes its counters now (its own thread, or after it stopped).
    void Publish();
    // ENet's hook for each datagram it reads, before it handles it (set on every host).
    static int Intercept(ENetHost* host, ENetEvent* event);

private:
    using Clock = std::chrono::steady_clock;
    using Room = RoomDirectory::Room;
    using RoomPtr = RoomDirectory::RoomPtr;
    using Member = RoomDirectory::Member;

    enum PeerState : uint8_t { kFresh = 1, kWelcomed = 2, kInRoom = 4 };

    struct Peer {
        uint32_t id = 0;
        ENetPeer* enet = nullptr;
        size_t shard = 0;         // index of its ENet host
        bool counted = false;     // holds one of its address's places
        uint32_t source = 0;      // its IPv4 address, as ENet holds it
        bool fromSource = false;  // holds one of its source address's places
        PeerState state = kFresh;
        uint16_t protocol = 0;  // of its hello; an older one is seated on this instance only
        std::string name;
        bool inLobby = false;
        bool wantsLobby = false;  // back to the lobby after leaving a room
        bool cut = false;         // refused or cut off; its packets are ignored
        Clock::time_point cutAt;  // when; a peer that has not gone a timeout later is dropped
        RoomPtr room;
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

    using Handler = void (RelayThread::*)(Peer&, wire::Message&, std::span<const uint8_t>);
    // A handler that reads the packet itself, without the decoder building a message.
    using RawHandler = void (RelayThread::*)(Peer&, std::span<const uint8_t>);
    struct Route {
        uint8_t allowed = 0;  // PeerState bits
        Handler handler = nullptr;
        RawHandler raw = nullptr;
    };
    // One ENet host: a listen address has several, sharing its port.
    struct Shard {
        ENetHost* host = nullptr;
        size_t address = 0;  // index of its listen address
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
    void OnJoinClaimedRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnLeaveRoom(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnSetRoomOpen(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnCall(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnCreateObject(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnDestroyObject(Peer& p, wire::Message& m, std::span<const uint8_t> raw);
    void OnStream(Peer& p, std::span<const uint8_t> raw);

    void Send(Peer& to, const wire::Message& m);
    void SendRaw(Peer& to, std::span<const uint8_t> bytes, uint8_t channel);
    void Refuse(Peer& p, wire::RefuseCause cause, const std::string& reason);

    Member AsMember(Peer& p) const;
    // A room message for another member: sent now when the member is this thread's,
    // otherwise mailed to its thread, which sends it while the member is still in the room.
    void SendToMember(const Member& to, uint64_t roomSeq, std::span<const uint8_t> bytes);
    // A frame's copy for another member, the same way.
    void RelayToMember(const Member& to, uint64_t roomSeq, std::span<const uint8_t> prefix,
                       std::span<const uint8_t> items, int64_t arrivalNs);
    void RelayFrame(Peer& to, std::span<const uint8_t> prefix, std::span<const uint8_t> items,
                    int64_t arrivalNs);
    // The room ended with its master: the member is out of it.
    void EndRoomFor(const Member& to, uint64_t roomSeq, uint32_t masterId);
    void RoomEndedFor(Peer& p, uint32_t masterId);
    void ReadMail();
    void PostMail();
    Peer* Find(uint32_t id);

    // The shared directory's way to a seat, for a quick match (`orCreate`) or a random join:
    // here, at another instance (a redirect, when `anywhere`), or none.
    void SeekSeat(Peer& p, bool orCreate, bool anywhere, int attempts = 3);
    void JoinByNameShared(Peer& p, const std::string& name);
    void CreateShared(Peer& p, const std::string& name, uint8_t maxMembers);
    void Redirect(Peer& p, const DirectoryStore::Seat& seat, uint64_t ticket,
                  wire::SeatRequest request);
    // Tells the shared directory how the room is now (gone, members, open).
    void SyncRoom(const std::string& name);
    // The lobby's list as this peer may join it: other instances' rooms for a client that
    // follows redirects.
    wire::msg::RoomList ListFor(const Peer& p);
    bool SeesRemoteRooms(const Peer& p) const {
        return store_ && p.protocol >= wire::kProtocolVersion;
    }

    void EnterLobby(Peer& p);
    void LeaveLobbyOf(Peer& p);
    void Admit(Peer& p, RoomDirectory::Admission& admission);
    void RemoveFromRoom(Peer& p, bool tellPeer);

    void Service(Shard& shard, bool due);
    void FlushAll();
    // The socket layer's hook for each datagram read ahead of ENet.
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

    // Counts rounds (one host's datagrams of one pass), and the thread being serviced:
    // ENet's datagram hook has no context of its own.
    static inline thread_local uint64_t round_ = 0;
    static inline thread_local RelayThread* servicing_ = nullptr;
    static inline thread_local Shard* servicingShard_ = nullptr;

    size_t index_;
    Shared shared_;
    const ServiceSettings& settings_;
    RoomDirectory& directory_;
    DirectoryStore* store_ = nullptr;  // the shared directory, when there is one
    std::string instance_;
    HandshakeGate& gate_;
    std::vector<Shard> shards_;
    int epoll_ = -1;  // every shard's socket, by shard index, and the mailbox
    std::vector<epoll_event> ready_;
    bool connectedInRound_ = false;  // a handshake completed in the round being serviced
    uint64_t garbage_ = 0;           // datagrams dropped as nobody's before ENet read them
    // Each address's shards send from the same address and port, so the thread's own
    // datagrams to an address's players leave through a few of its sockets, in one call
    // each a round (a few, not one: each socket's send buffer holds what it sent until the
    // receiver has read it).
    std::vector<std::vector<ENetSocket>> sendSockets_;
    std::vector<int64_t> relayedArrivals_;  // of the frames relayed since the last flush
    std::unordered_map<uint32_t, std::unique_ptr<Peer>> peers_;
    std::unordered_set<Peer*> lobby_;
    // Mail gathered this round for each other thread, and the mail being read.
    std::vector<RelayMailbox::Batch> outbox_;
    RelayMailbox::Batch inbox_;
    uint64_t listedVersion_ = 0;  // of the directory, when the lobby last heard
    Clock::time_point lastRoomList_{};
    Clock::time_point lastIdleCheck_{};
    Clock::time_point lastPublish_{};
    ServiceStats stats_;
    mutable std::mutex publishedLock_;
    ServiceStats published_;
};

}  // namespace zarvel::roomservice
