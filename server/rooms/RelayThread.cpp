#include "RelayThread.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <spdlog/spdlog.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "DatagramBatch.h"
#include "ListenShards.h"
#include "platform/rooms/PacketWriter.h"
#include "platform/rooms/RoomNames.h"

namespace zarvel::roomservice {

namespace msg = wire::msg;
using wire::Message;

namespace {

// Free peer slots kept above the highest one in use: one ENet service call reads at most 256
// datagrams, so the connections it brings in always find a free slot.
constexpr size_t kFreeSlotsAbove = 256;
// Sockets of an address that carry the service's own datagrams.
constexpr size_t kSendSockets = 4;
// Datagrams read from one host's socket in one pass, at most (and a batch more).
constexpr size_t kPumpLimit = 256;
// A host unheard from is still serviced this often, for ENet's resends and timeouts.
constexpr auto kServiceInterval = std::chrono::milliseconds(10);
// The epoll tag of the thread's mailbox (its shards are tagged by index).
constexpr uint64_t kMailboxEvent = ~uint64_t(0);

int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A seat held at one instance for a player of another: only that player, arriving with it,
// gets the seat.
uint64_t NewTicket() {
    std::random_device random;
    uint64_t ticket = 0;
    while (ticket == 0) ticket = (uint64_t(random()) << 32) | random();
    return ticket;
}

uint8_t RoomSize(uint8_t asked) {
    return asked == 0 ? wire::kMaxMembers : std::min<uint8_t>(asked, wire::kMaxMembers);
}

}  // namespace

const std::array<RelayThread::Route, 256>& RelayThread::Routes() {
    // Each client message, the states it is allowed in and its handler; everything else
    // (the service's own codes among them) is unknown or out of state.
    static const std::array<Route, 256> table = [] {
        std::array<Route, 256> t{};
        auto set = [&t](wire::MessageCode code, uint8_t allowed, Handler h) {
            t[static_cast<uint8_t>(code)] = Route{allowed, h};
        };
        using C = wire::MessageCode;
        set(C::Hello, kFresh, &RelayThread::OnHello);
        set(C::Ping, kFresh | kWelcomed | kInRoom, &RelayThread::OnPing);
        set(C::JoinLobby, kWelcomed, &RelayThread::OnJoinLobby);
        set(C::LeaveLobby, kWelcomed, &RelayThread::OnLeaveLobby);
        set(C::CreateRoom, kWelcomed, &RelayThread::OnCreateRoom);
        set(C::JoinRoom, kWelcomed, &RelayThread::OnJoinRoom);
        set(C::JoinRandomRoom, kWelcomed, &RelayThread::OnJoinRandomRoom);
        set(C::JoinOrCreateRoom, kWelcomed, &RelayThread::OnJoinOrCreateRoom);
        set(C::JoinClaimedRoom, kWelcomed, &RelayThread::OnJoinClaimedRoom);
        set(C::LeaveRoom, kInRoom, &RelayThread::OnLeaveRoom);
        set(C::SetRoomOpen, kInRoom, &RelayThread::OnSetRoomOpen);
        set(C::Call, kInRoom, &RelayThread::OnCall);
        set(C::CreateObject, kInRoom, &RelayThread::OnCreateObject);
        set(C::DestroyObject, kInRoom, &RelayThread::OnDestroyObject);
        t[static_cast<uint8_t>(C::Stream)] = Route{kInRoom, nullptr, &RelayThread::OnStream};
        return t;
    }();
    return table;
}

RelayThread::RelayThread(size_t index, Shared shared)
    : index_(index),
      shared_(shared),
      settings_(*shared.settings),
      directory_(*shared.directory),
      gate_(*shared.gate),
      outbox_(shared.mailboxes->size()) {
    if (shared.stores && index_ < shared.stores->size()) {
        store_ = (*shared.stores)[index_].get();
        instance_ = *shared.instanceId;
    }
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    RelayMailbox& mailbox = *(*shared_.mailboxes)[index_];
    if (epoll_ >= 0 && mailbox.fd() >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kMailboxEvent;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, mailbox.fd(), &ev);
    }
}

RelayThread::~RelayThread() {
    for (Shard& shard : shards_) {
        ENetHost* h = shard.host;
        h->peerCount = shard.slots;
        for (size_t i = 0; i < h->peerCount; ++i)
            if (h->peers[i].state == ENET_PEER_STATE_CONNECTED)
                enet_peer_disconnect_now(&h->peers[i], 0);
        enet_host_flush(h);
        batch::Release(h->socket);
        enet_host_destroy(h);
    }
    if (epoll_ >= 0) close(epoll_);
}

bool RelayThread::AddHost(ENetHost* h, size_t address, size_t gateSlot, std::string& error) {
    if (epoll_ < 0) {
        error = "no epoll instance";
        return false;
    }
    Shard shard{h, address, h->peerCount, {}, false, gateSlot};
    // Quiet hosts fall due on staggered beats, not all in one pass.
    shard.lastServiced = Clock::now() - kServiceInterval * long(shards_.size() % 16) / 16;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = shards_.size();
    shards_.push_back(shard);
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, h->socket, &ev) != 0) {
        error = "cannot watch a listening socket";
        return false;
    }
    FitPeerWindow(shards_.back());
    if (sendSockets_.size() <= address) sendSockets_.resize(address + 1);
    if (sendSockets_[address].size() < kSendSockets) sendSockets_[address].push_back(h->socket);
    return true;
}

void RelayThread::RunOnce(int waitMs) {
    ready_.resize(shards_.size() + 1);
    RelayMailbox& mailbox = *(*shared_.mailboxes)[index_];
    bool mail = mailbox.Sleep();
    int got = epoll_wait(epoll_, ready_.data(), int(ready_.size()), mail ? 0 : std::max(0, waitMs));
    bool woken = false;
    for (int i = 0; i < got; ++i) woken |= ready_[size_t(i)].data.u64 == kMailboxEvent;
    mailbox.Awake(woken);
    auto now = Clock::now();
    for (int i = 0; i < got; ++i) {
        uint64_t which = ready_[size_t(i)].data.u64;
        if (which == kMailboxEvent) continue;
        Shard& shard = shards_[which];
        Service(shard, now - shard.lastServiced >= kServiceInterval);
        // What other threads handed over is sent between this thread's own rounds.
        if (mailbox.HasMail()) ReadMail();
    }
    if (mailbox.HasMail()) ReadMail();
    // Each ENet service call walks every peer of its host, so a quiet host is serviced only
    // when its resends and timeouts are due.
    for (Shard& shard : shards_) {
        if (now - shard.lastServiced < kServiceInterval) continue;
        Service(shard, true);
    }
    RunTimers();
    // What the timers queued goes out now.
    FlushAll();
}

void RelayThread::Service(Shard& shard, bool due) {
    ++round_;
    servicing_ = this;
    servicingShard_ = &shard;
    // Stream frames are taken as they are read; ENet, which walks every peer of its host
    // each call, is called for the rest only, and when its timers are due.
    bool forEnet = batch::Pump(shard.host->socket, kPumpLimit, &RelayThread::TakeReadAhead, &shard);
    if (forEnet || due) {
        shard.lastServiced = Clock::now();
        FitPeerWindow(shard);
        // ENet reads at most 256 datagrams a call; what it left read ahead is its next batch.
        do {
            ENetEvent event;
            int events = enet_host_service(shard.host, &event, 0);
            while (events > 0) {
                Handle(event);
                events = enet_host_check_events(shard.host, &event);
            }
        } while (batch::HasBuffered(shard.host->socket));
    }
    servicing_ = nullptr;
    servicingShard_ = nullptr;
    // Connects let on to ENet are half-open connections in its slots now, and those that
    // completed are not.
    if (gate_.Admitted(shard.gate) || connectedInRound_) {
        connectedInRound_ = false;
        gate_.Review(shard.gate, *shard.host, Clock::now(), false);
        stats_.halfOpen = gate_.halfOpen();
    }
    // What the round relayed leaves now, not after every other host's round; so do ENet's
    // own acknowledgements and keep-alives.
    FlushAll();
}

void RelayThread::FlushAll() {
    // What other threads' peers are to hear goes first, so their threads send it while
    // this one writes its own.
    PostMail();
    for (Shard& shard : shards_)
        if (shard.dirty) {
            shard.dirty = false;
            enet_host_flush(shard.host);
        }
    batch::FlushAll();
    stats_.datagramsDropped = batch::counters().dropped;
    stats_.garbage = garbage_ + batch::counters().unusable;
    if (relayedArrivals_.empty()) return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t sentNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    for (int64_t arrival : relayedArrivals_) stats_.AddRelayTime(sentNs - arrival);
    relayedArrivals_.clear();
}

void RelayThread::FitPeerWindow(Shard& shard) {
    if (shard.slots <= kFreeSlotsAbove) return;  // all of it is the window
    // ENet walks every peer slot of a host on each service and flush, the never used ones
    // too (a cache miss each), so a host made for 4,000 peers that carries 1,700 would walk
    // 4,000 slots three times a pass. ENet looks only at the first peerCount slots, and a new
    // connection takes the lowest free one: keeping peerCount just above the highest slot in
    // use, with some free slots for newcomers, skips the empty tail. Only free slots are
    // ever left out, so no peer in use (or still shaking hands) loses its service.
    ENetHost* h = shard.host;
    size_t window = h->peerCount;
    size_t freeAbove = 0;
    while (freeAbove < window && freeAbove <= 2 * kFreeSlotsAbove &&
           h->peers[window - 1 - freeAbove].state == ENET_PEER_STATE_DISCONNECTED)
        ++freeAbove;
    if (freeAbove < kFreeSlotsAbove)
        window = std::min(shard.slots, window + kFreeSlotsAbove - freeAbove);
    else if (freeAbove > 2 * kFreeSlotsAbove)
        window -= freeAbove - kFreeSlotsAbove;
    h->peerCount = window;
}

void RelayThread::Handle(ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            auto* peer = static_cast<Peer*>(event.peer->data);
            // Only a connected peer is listened to: one that is leaving (whatever it says
            // while it does) is not kept by its messages.
            if (peer && !peer->cut && event.peer->state == ENET_PEER_STATE_CONNECTED)
                OnPacket(*peer, {event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        }
        default:
            break;
    }
}

void RelayThread::OnConnect(ENetPeer* enet) {
    auto now = Clock::now();
    connectedInRound_ = true;
    auto peer = std::make_unique<Peer>();
    peer->id = shared_.nextPeerId->fetch_add(1, std::memory_order_relaxed);
    if (peer->id == 0) peer->id = shared_.nextPeerId->fetch_add(1, std::memory_order_relaxed);
    peer->enet = enet;
    peer->shard = static_cast<size_t>(std::find_if(shards_.begin(), shards_.end(),
                                                   [&](auto& s) { return s.host == enet->host; }) -
                                      shards_.begin());
    peer->connectedAt = now;
    peer->lastHeard = now;
    peer->source = enet->address.host;
    peer->messages =
        TokenBucket(settings_.floodMessagesPerSecond, settings_.floodMessageBurst, now);
    peer->bytes = TokenBucket(settings_.floodBytesPerSecond, settings_.floodByteBurst, now);
    auto ms = static_cast<enet_uint32>(std::max(100, settings_.peerTimeoutMs));
    enet_peer_timeout(enet, 32, ms / 2, ms);
    enet_peer_ping_interval(
        enet, wire::KeepAliveIntervalMs(settings_.peerTimeoutMs, peer->id * 2654435761u));
    // ENet's throttle drops unreliable packets when the round trip wobbles; a stream of ten
    // small frames a second is no congestion worth a frozen picture. ENet passes the same
    // setting on to the client.
    enet_peer_throttle_configure(enet, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    enet->data = peer.get();
    Peer& p = *peer;
    peers_[p.id] = std::move(peer);
    stats_.peers = peers_.size();
    if (!directory_.TakeAddressPlace(shards_[p.shard].address, settings_.maxPeersPerAddress)) {
        ++stats_.refused;
        Refuse(p, wire::RefuseCause::Full, "The room service is full: please try again later");
        return;
    }
    p.counted = true;
    if (!directory_.TakeSourcePlace(p.source, settings_.maxPeersPerSource)) {
        ++stats_.refused;
        Refuse(p, wire::RefuseCause::Full,
               "Too many players from one address: please try again later");
        return;
    }
    p.fromSource = true;
}

void RelayThread::OnDisconnect(ENetPeer* enet) {
    auto* peer = static_cast<Peer*>(enet->data);
    enet->data = nullptr;
    if (!peer) return;
    if (peer->room) RemoveFromRoom(*peer, false);
    LeaveLobbyOf(*peer);
    if (peer->counted) directory_.GiveAddressPlace(shards_[peer->shard].address);
    if (peer->fromSource) directory_.GiveSourcePlace(peer->source);
    spdlog::debug("peer {} ({}) gone", peer->id, peer->name);
    peers_.erase(peer->id);
    stats_.peers = peers_.size();
}

void RelayThread::DropNow(Peer& p) {
    ENetPeer* enet = p.enet;
    OnDisconnect(enet);  // p is gone from here on
    enet_peer_reset(enet);
}

void RelayThread::OnPacket(Peer& peer, std::span<const uint8_t> packet) {
    auto now = Clock::now();
    if (!peer.messages.Take(1, now) || !peer.bytes.Take(double(packet.size()), now)) {
        ++stats_.cutOff;
        spdlog::warn("peer {} cut off for flooding", peer.id);
        Refuse(peer, wire::RefuseCause::Flooding, "Too many messages: disconnected by the service");
        return;
    }
    if (packet.empty()) {
        ++stats_.malformed;
        return;
    }
    const Route& route = Routes()[packet[0]];
    if (!route.handler && !route.raw) {
        ++stats_.unknown;
        return;
    }
    if (!(route.allowed & peer.state)) {
        ++stats_.outOfState;
        spdlog::debug("peer {}: {} out of its state, dropped", peer.id,
                      wire::NameOf(static_cast<wire::MessageCode>(packet[0])));
        return;
    }
    if (route.raw) {
        peer.lastHeard = now;
        (this->*route.raw)(peer, packet);
        return;
    }
    wire::Decoded decoded = wire::Decode(packet);
    if (decoded.status != wire::DecodeStatus::Ok) {
        ++stats_.malformed;
        return;
    }
    peer.lastHeard = now;
    (this->*route.handler)(peer, decoded.message, packet);
}

void RelayThread::Send(Peer& to, const Message& m) {
    SendRaw(to, wire::Encode(m), wire::kReliableChannel);
}

void RelayThread::SendRaw(Peer& to, std::span<const uint8_t> bytes, uint8_t channel) {
    if (to.cut || !to.enet) return;
    if (channel == wire::kStreamChannel && SendDirect(to, {}, bytes)) return;
    uint32_t flags = channel == wire::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE
                                                       : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    if (enet_peer_send(to.enet, channel, packet) != 0) enet_packet_destroy(packet);
    shards_[to.shard].dirty = true;
}

void RelayThread::Refuse(Peer& p, wire::RefuseCause cause, const std::string& reason) {
    Send(p, msg::Refused{cause, reason});
    if (p.room) RemoveFromRoom(p, false);
    LeaveLobbyOf(p);
    p.cut = true;
    p.cutAt = Clock::now();
    // The refusal goes out before the disconnect; the peer is forgotten when ENet reports it.
    enet_peer_disconnect_later(p.enet, 0);
}

void RelayThread::OnHello(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& hello = std::get<msg::Hello>(m);
    if (hello.protocol < wire::kOldestServedProtocol || hello.protocol > wire::kProtocolVersion) {
        ++stats_.refused;
        Refuse(p, wire::RefuseCause::Protocol,
               "This game speaks room protocol " + std::to_string(hello.protocol) +
                   " but the service speaks " + std::to_string(wire::kProtocolVersion) +
                   ": please update the game");
        return;
    }
    if (hello.gameVersion != settings_.gameVersion) {
        ++stats_.refused;
        Refuse(p, wire::RefuseCause::Version,
               "Game version " + hello.gameVersion + " is not served here (the service plays " +
                   settings_.gameVersion + "): please update the game");
        return;
    }
    if (hello.playerName.empty()) {
        ++stats_.refused;
        Refuse(p, wire::RefuseCause::Name, "A player name is needed to play online");
        return;
    }
    p.name = hello.playerName;
    p.protocol = hello.protocol;
    p.state = kWelcomed;
    ++stats_.welcomed;
    Send(p, msg::Welcome{p.id});
}

void RelayThread::OnPing(Peer& p, Message& m, std::span<const uint8_t>) {
    // Unreliable like the ping itself: a lost one is simply asked again, and no
    // acknowledgement rides on it.
    SendRaw(p, wire::Encode(msg::Pong{std::get<msg::Ping>(m).token}), wire::kStreamChannel);
}

void RelayThread::OnJoinLobby(Peer& p, Message&, std::span<const uint8_t>) {
    p.wantsLobby = true;
    if (!p.inLobby) EnterLobby(p);
}

void RelayThread::OnLeaveLobby(Peer& p, Message&, std::span<const uint8_t>) {
    p.wantsLobby = false;
    LeaveLobbyOf(p);
}

void RelayThread::EnterLobby(Peer& p) {
    p.inLobby = true;
    lobby_.insert(&p);
    Send(p, msg::LobbyJoined{});
    Send(p, ListFor(p));
}

wire::msg::RoomList RelayThread::ListFor(const Peer& p) {
    return SeesRemoteRooms(p) ? directory_.ListWithRemote() : directory_.List();
}

void RelayThread::LeaveLobbyOf(Peer& p) {
    p.inLobby = false;
    lobby_.erase(&p);
}

RelayThread::Member RelayThread::AsMember(Peer& p) const {
    return Member{p.id, uint32_t(index_), p.name, &p};
}

RelayThread::Peer* RelayThread::Find(uint32_t id) {
    auto it = peers_.find(id);
    return it == peers_.end() ? nullptr : it->second.get();
}

void RelayThread::OnCreateRoom(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& create = std::get<msg::CreateRoom>(m);
    if (store_) return CreateShared(p, create.name, create.maxMembers);
    auto admission = directory_.Create(create.name, create.maxMembers, AsMember(p));
    if (!admission.room) {
        ++stats_.denied;
        Send(p, msg::CreateRoomFailed{admission.refusal});
        return;
    }
    ++stats_.roomsCreated;
    Admit(p, admission);
}

void RelayThread::OnJoinRoom(Peer& p, Message& m, std::span<const uint8_t>) {
    if (store_) return JoinByNameShared(p, std::get<msg::JoinRoom>(m).name);
    auto admission = directory_.Join(std::get<msg::JoinRoom>(m).name, AsMember(p));
    if (!admission.room) {
        ++stats_.denied;
        Send(p, msg::JoinRoomFailed{admission.refusal});
        return;
    }
    Admit(p, admission);
}

void RelayThread::OnJoinRandomRoom(Peer& p, Message&, std::span<const uint8_t>) {
    if (store_) return SeekSeat(p, false, SeesRemoteRooms(p));
    auto admission = directory_.JoinRandom(AsMember(p));
    if (!admission.room) {
        Send(p, msg::RandomJoinFailed{});
        return;
    }
    Admit(p, admission);
}

void RelayThread::OnJoinOrCreateRoom(Peer& p, Message&, std::span<const uint8_t>) {
    if (store_) return SeekSeat(p, true, SeesRemoteRooms(p));
    auto admission = directory_.JoinOrCreate(AsMember(p));
    if (!admission.room) {
        ++stats_.denied;
        Send(p, msg::CreateRoomFailed{admission.refusal});
        return;
    }
    if (admission.joined.created) ++stats_.roomsCreated;
    Admit(p, admission);
}

void RelayThread::CreateShared(Peer& p, const std::string& requested, uint8_t maxMembers) {
    // The name is the directory's to give: no two instances have a room of one name.
    const uint8_t size = RoomSize(maxMembers);
    const int64_t created = WallMs();
    bool failed = false;
    auto name = store_->AddRoom(instance_, requested, size, created, failed);
    if (!name) {
        ++stats_.denied;
        Send(p, msg::CreateRoomFailed{failed ? "The room service cannot make rooms now: please "
                                               "try again later"
                                             : "Room name already exists"});
        return;
    }
    auto admission = directory_.Create(*name, size, AsMember(p), created);
    if (!admission.room) {
        store_->RemoveRoom(instance_, *name);
        ++stats_.denied;
        Send(p, msg::CreateRoomFailed{admission.refusal});
        return;
    }
    ++stats_.roomsCreated;
    Admit(p, admission);
}

void RelayThread::JoinByNameShared(Peer& p, const std::string& name) {
    const uint64_t ticket = NewTicket();
    auto seat =
        store_->TakeByName(instance_, name, SeesRemoteRooms(p), ticket, settings_.seatHoldMs);
    if (seat.refusal) {
        ++stats_.denied;
        Send(p, msg::JoinRoomFailed{seat.refusal});
        return;
    }
    if (!seat.here) return Redirect(p, seat, ticket, wire::SeatRequest::ByName);
    auto admission = directory_.Join(name, AsMember(p));
    if (!admission.room) {
        SyncRoom(name);  // the seat counted in the directory was not taken
        ++stats_.denied;
        Send(p, msg::JoinRoomFailed{admission.refusal});
        return;
    }
    Admit(p, admission);
}

void RelayThread::SeekSeat(Peer& p, bool orCreate, bool anywhere, int attempts) {
    const uint64_t ticket = NewTicket();
    const int64_t created = WallMs();
    auto seat =
        store_->TakeWaiting(instance_, anywhere, ticket, settings_.seatHoldMs, orCreate, created);
    if (!seat) {
        Send(p, msg::RandomJoinFailed{});
        return;
    }
    if (seat->refusal) {
        // The directory cannot be reached: the quick match tries again, as after a room it
        // could not make.
        ++stats_.denied;
        if (orCreate)
            Send(p, msg::CreateRoomFailed{seat->refusal});
        else
            Send(p, msg::RandomJoinFailed{});
        return;
    }
    if (seat->created) {
        auto admission = directory_.Create(seat->name, wire::kMaxMembers, AsMember(p), created);
        if (!admission.room) {
            store_->RemoveRoom(instance_, seat->name);
            ++stats_.denied;
            Send(p, msg::CreateRoomFailed{admission.refusal});
            return;
        }
        ++stats_.roomsCreated;
        Admit(p, admission);
        return;
    }
    if (!seat->here)
        return Redirect(p, *seat, ticket,
                        orCreate ? wire::SeatRequest::OrCreate : wire::SeatRequest::Random);
    auto admission = directory_.Join(seat->name, AsMember(p));
    if (!admission.room) {
        // The room went (its master left) between the directory's word and now.
        SyncRoom(seat->name);
        if (attempts > 1) return SeekSeat(p, orCreate, anywhere, attempts - 1);
        if (orCreate)
            Send(p, msg::CreateRoomFailed{admission.refusal});
        else
            Send(p, msg::RandomJoinFailed{});
        return;
    }
    Admit(p, admission);
}

void RelayThread::Redirect(Peer& p, const DirectoryStore::Seat& seat, uint64_t ticket,
                           wire::SeatRequest request) {
    ++stats_.redirected;
    spdlog::debug("peer {} sent to {} for a seat in {}", p.id, seat.address, seat.name);
    Send(p, msg::Redirect{seat.address, seat.name, ticket, request});
    // The player goes there: one held seat per connection, so a client that never follows
    // cannot keep every waiting room held for itself.
    LeaveLobbyOf(p);
    p.cut = true;
    p.cutAt = Clock::now();
    enet_peer_disconnect_later(p.enet, 0);
}

void RelayThread::OnJoinClaimedRoom(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& claimed = std::get<msg::JoinClaimedRoom>(m);
    if (store_ && store_->TakeHeld(instance_, claimed.name, claimed.ticket)) {
        auto admission = directory_.Join(claimed.name, AsMember(p));
        if (admission.room) {
            Admit(p, admission);
            return;
        }
        SyncRoom(claimed.name);
    }
    // The seat went while the player was on its way (its room ended, or the hold ran out):
    // answered as the request it came for, from this instance's rooms alone, so that a
    // player is never sent on and on.
    switch (claimed.request) {
        case wire::SeatRequest::ByName:
            ++stats_.denied;
            Send(p, msg::JoinRoomFailed{"The room is full"});
            return;
        case wire::SeatRequest::Random:
        case wire::SeatRequest::OrCreate: {
            const bool orCreate = claimed.request == wire::SeatRequest::OrCreate;
            if (store_) return SeekSeat(p, orCreate, false);
            auto admission = orCreate ? directory_.JoinOrCreate(AsMember(p))
                                      : directory_.JoinRandom(AsMember(p));
            if (!admission.room) {
                if (orCreate)
                    Send(p, msg::CreateRoomFailed{admission.refusal});
                else
                    Send(p, msg::RandomJoinFailed{});
                return;
            }
            if (admission.joined.created) ++stats_.roomsCreated;
            Admit(p, admission);
            return;
        }
    }
}

void RelayThread::SyncRoom(const std::string& name) {
    if (!store_) return;
    auto state = directory_.StateOf(name);
    if (!state)
        store_->RemoveRoom(instance_, name);
    else
        store_->UpdateRoom(instance_, name, state->members, state->open);
}

void RelayThread::Admit(Peer& p, RoomDirectory::Admission& admission) {
    p.room = admission.room;
    p.state = kInRoom;
    LeaveLobbyOf(p);
    ++stats_.members;
    stats_.largestRoom = std::max<uint64_t>(stats_.largestRoom, admission.joined.members.size());
    Send(p, admission.joined);
    auto joined = wire::Encode(msg::MemberJoined{{p.id, p.name}});
    for (const Member& other : admission.others) SendToMember(other, p.room->seq, joined);
}

void RelayThread::RemoveFromRoom(Peer& p, bool tellPeer) {
    RoomPtr room = std::move(p.room);
    if (!room) return;
    p.room = nullptr;
    p.state = kWelcomed;
    --stats_.members;
    auto departure = directory_.Leave(*room, p.id);
    if (store_) SyncRoom(room->name);
    if (departure.ended) {
        // The room ends with its master: the others hear that it left and that they are out.
        for (const Member& other : departure.others) EndRoomFor(other, room->seq, p.id);
    } else {
        auto left = wire::Encode(msg::MemberLeft{p.id, false});
        for (const Member& other : departure.others) SendToMember(other, room->seq, left);
    }
    if (tellPeer) {
        Send(p, msg::RoomLeft{});
        if (p.wantsLobby) EnterLobby(p);
    }
}

void RelayThread::RoomEndedFor(Peer& p, uint32_t masterId) {
    Send(p, msg::MemberLeft{masterId, true});
    Send(p, msg::RoomLeft{});
    p.room = nullptr;
    p.state = kWelcomed;
    --stats_.members;
    if (p.wantsLobby) EnterLobby(p);
}

void RelayThread::OnLeaveRoom(Peer& p, Message&, std::span<const uint8_t>) {
    // A room that ended under the peer (its master left on another thread) has already
    // let it go: that thread's word that it is out is on its way.
    if (p.room->ended) return;
    RemoveFromRoom(p, true);
}

void RelayThread::OnSetRoomOpen(Peer& p, Message& m, std::span<const uint8_t>) {
    Room& room = *p.room;
    bool open = std::get<msg::SetRoomOpen>(m).open;
    auto members = directory_.SetOpen(room, p.id, open);
    if (!members) {
        ++stats_.denied;
        return;
    }
    auto changed = wire::Encode(msg::RoomChanged{open});
    for (const Member& member : *members) SendToMember(member, room.seq, changed);
    if (store_) SyncRoom(room.name);
}

void RelayThread::OnCall(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& call = std::get<msg::Call>(m);
    Room& room = *p.room;
    std::vector<Member> targets;
    {
        std::lock_guard guard(room.lock);
        for (size_t i = 0; i < room.members.size(); ++i) {
            const Member& member = room.members[i];
            bool wanted = call.target == wire::CallTarget::All ||
                          (call.target == wire::CallTarget::Others && member.id != p.id) ||
                          (call.target == wire::CallTarget::Master && i == 0);
            if (wanted) targets.push_back(member);
        }
    }
    if (room.ended) return;
    auto bytes = wire::Encode(msg::CallReceived{p.id, std::move(call.name), std::move(call.args)});
    for (const Member& member : targets) SendToMember(member, room.seq, bytes);
    ++stats_.callsRelayed;
}

void RelayThread::OnCreateObject(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& create = std::get<msg::CreateObject>(m);
    Room& room = *p.room;
    wire::WireObject object{create.id, p.id, std::move(create.templateName)};
    std::vector<Member> others;
    {
        std::lock_guard guard(room.lock);
        bool taken = std::any_of(room.objects.begin(), room.objects.end(), [&](const auto& o) {
            return o.owner == p.id && o.id == create.id;
        });
        if (taken || room.ended || room.objects.size() >= wire::kMaxRoomObjects) {
            ++stats_.denied;
            return;
        }
        room.objects.push_back(object);
        for (const Member& member : room.members)
            if (member.id != p.id) others.push_back(member);
    }
    auto created = wire::Encode(msg::ObjectCreated{object});
    for (const Member& member : others) SendToMember(member, room.seq, created);
}

void RelayThread::OnDestroyObject(Peer& p, Message& m, std::span<const uint8_t>) {
    uint32_t id = std::get<msg::DestroyObject>(m).id;
    Room& room = *p.room;
    std::vector<Member> others;
    {
        std::lock_guard guard(room.lock);
        size_t removed = std::erase_if(
            room.objects, [&](const wire::WireObject& o) { return o.owner == p.id && o.id == id; });
        if (!removed) {
            ++stats_.denied;
            return;
        }
        for (const Member& member : room.members)
            if (member.id != p.id) others.push_back(member);
    }
    auto destroyed = wire::Encode(msg::ObjectDestroyed{p.id, id});
    for (const Member& member : others) SendToMember(member, room.seq, destroyed);
}

void RelayThread::OnStream(Peer& p, std::span<const uint8_t> raw) {
    auto checked = wire::CheckStream(raw);
    if (!checked) {
        ++stats_.malformed;
        return;
    }
    uint32_t id = *checked;
    Room& room = *p.room;
    // The frame was checked whole; the relay copies its items as they are, behind the
    // object id and the sender.
    std::array<uint8_t, 9> prefix;
    prefix[0] = static_cast<uint8_t>(wire::MessageCode::StreamReceived);
    for (int i = 0; i < 4; ++i) {
        prefix[size_t(1 + i)] = static_cast<uint8_t>(id >> (8 * i));
        prefix[size_t(5 + i)] = static_cast<uint8_t>(p.id >> (8 * i));
    }
    auto items = raw.subspan(5);
    int64_t arrival = p.arrivalRound == round_ ? p.arrivalNs : 0;
    // Rooms hold two: the other member is copied out under the room's lock, which is all
    // a frame takes.
    std::array<Member, wire::kMaxMembers> others;
    size_t count = 0;
    {
        std::lock_guard guard(room.lock);
        bool owned = std::any_of(room.objects.begin(), room.objects.end(),
                                 [&](const auto& o) { return o.owner == p.id && o.id == id; });
        if (!owned) {
            ++stats_.denied;
            return;
        }
        for (const Member& member : room.members)
            if (member.id != p.id && count < others.size()) {
                others[count].id = member.id;
                others[count].thread = member.thread;
                others[count].local = member.local;
                ++count;
            }
    }
    for (size_t i = 0; i < count; ++i) RelayToMember(others[i], room.seq, prefix, items, arrival);
    ++stats_.framesRelayed;
}

void RelayThread::SendToMember(const Member& to, uint64_t roomSeq, std::span<const uint8_t> bytes) {
    if (to.thread == index_) {
        SendRaw(*static_cast<Peer*>(to.local), bytes, wire::kReliableChannel);
        return;
    }
    RelayMailbox::Mail mail;
    mail.kind = RelayMailbox::Kind::Reliable;
    mail.peer = to.id;
    mail.roomSeq = roomSeq;
    outbox_[to.thread].Add(mail, bytes, {});
}

void RelayThread::RelayToMember(const Member& to, uint64_t roomSeq, std::span<const uint8_t> prefix,
                                std::span<const uint8_t> items, int64_t arrivalNs) {
    if (to.thread == index_) {
        RelayFrame(*static_cast<Peer*>(to.local), prefix, items, arrivalNs);
        return;
    }
    RelayMailbox::Mail mail;
    mail.kind = RelayMailbox::Kind::Stream;
    mail.peer = to.id;
    mail.roomSeq = roomSeq;
    mail.arrivalNs = arrivalNs;
    outbox_[to.thread].Add(mail, prefix, items);
    ++stats_.framesHandedOver;
}

void RelayThread::RelayFrame(Peer& to, std::span<const uint8_t> prefix,
                             std::span<const uint8_t> items, int64_t arrivalNs) {
    if (to.cut || !to.enet) return;
    if (!SendDirect(to, prefix, items)) {
        ENetPacket* packet = enet_packet_create(nullptr, prefix.size() + items.size(),
                                                ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        if (!packet) return;
        std::memcpy(packet->data, prefix.data(), prefix.size());
        std::memcpy(packet->data + prefix.size(), items.data(), items.size());
        if (enet_peer_send(to.enet, wire::kStreamChannel, packet) != 0) {
            enet_packet_destroy(packet);
            return;
        }
        shards_[to.shard].dirty = true;
    }
    if (arrivalNs > 0) relayedArrivals_.push_back(arrivalNs);
}

void RelayThread::EndRoomFor(const Member& to, uint64_t roomSeq, uint32_t masterId) {
    if (to.thread == index_) {
        RoomEndedFor(*static_cast<Peer*>(to.local), masterId);
        return;
    }
    RelayMailbox::Mail mail;
    mail.kind = RelayMailbox::Kind::RoomEnded;
    mail.peer = to.id;
    mail.roomSeq = roomSeq;
    mail.from = masterId;
    outbox_[to.thread].Add(mail, {}, {});
}

void RelayThread::PostMail() {
    for (size_t t = 0; t < outbox_.size(); ++t)
        if (!outbox_[t].empty()) (*shared_.mailboxes)[t]->Post(outbox_[t]);
}

void RelayThread::ReadMail() {
    (*shared_.mailboxes)[index_]->Take(inbox_);
    for (const RelayMailbox::Mail& mail : inbox_.mails) {
        // Mail is about a room: a peer that is gone, or out of that room by now, hears none
        // of it.
        Peer* p = Find(mail.peer);
        if (!p || p->cut || !p->room || p->room->seq != mail.roomSeq) continue;
        std::span<const uint8_t> bytes(inbox_.bytes.data() + mail.offset, mail.length);
        switch (mail.kind) {
            case RelayMailbox::Kind::Stream:
                // The prefix is the first 9 bytes, as OnStream made it.
                RelayFrame(*p, bytes.first(9), bytes.subspan(9), mail.arrivalNs);
                break;
            case RelayMailbox::Kind::Reliable:
                SendRaw(*p, bytes, wire::kReliableChannel);
                break;
            case RelayMailbox::Kind::RoomEnded:
                RoomEndedFor(*p, mail.from);
                break;
        }
    }
    inbox_.clear();
    FlushAll();
}

void RelayThread::RunTimers() {
    auto now = Clock::now();
    auto since = [&](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
    };
    // Rooms change on every thread: each thread's lobby hears of the directory's changes.
    uint64_t version = directory_.version();
    if (version != listedVersion_ && since(lastRoomList_) >= settings_.roomListIntervalMs) {
        listedVersion_ = version;
        lastRoomList_ = now;
        if (!lobby_.empty()) {
            // Clients that follow redirects see every instance's rooms; older ones this
            // instance's alone.
            std::vector<uint8_t> local, everywhere;
            for (Peer* p : lobby_) {
                std::vector<uint8_t>& bytes = SeesRemoteRooms(*p) ? everywhere : local;
                if (bytes.empty())
                    bytes = wire::Encode(SeesRemoteRooms(*p) ? directory_.ListWithRemote()
                                                             : directory_.List());
                SendRaw(*p, bytes, wire::kReliableChannel);
            }
        }
    }
    if (since(lastIdleCheck_) >= 250) {
        lastIdleCheck_ = now;
        CheckPeers(now);
        for (Shard& shard : shards_)
            stats_.handshakesExpired += gate_.Review(shard.gate, *shard.host, now, true);
        stats_.halfOpen = gate_.halfOpen();
    }
    if (since(lastPublish_) >= settings_.statsIntervalMs) {
        lastPublish_ = now;
        Publish();
    }
}

void RelayThread::CheckPeers(Clock::time_point now) {
    auto since = [&](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
    };
    std::vector<Peer*> refuse, drop;
    for (auto& [id, p] : peers_) {
        if (p->cut) {
            // Refused a timeout ago and still not gone (it never acknowledged the refusal).
            if (since(p->cutAt) >= settings_.peerTimeoutMs) drop.push_back(p.get());
        } else if (p->state == kFresh && since(p->connectedAt) >= settings_.helloTimeoutMs) {
            ++stats_.idleClosed;
            refuse.push_back(p.get());
        } else if (since(p->lastHeard) >= settings_.peerTimeoutMs) {
            // Nothing of use for a timeout: ENet may still hold it (waiting, say, for an
            // acknowledgement that is never coming), the service does not.
            // One whose ENet still answers hears why; a device gone quiet altogether is
            // dropped as ENet's own timeout would drop it.
            ++stats_.idleDropped;
            const ENetPeer& e = *p->enet;
            bool answering = ENET_TIME_DIFFERENCE(e.host->serviceTime, e.lastReceiveTime) <
                             enet_uint32(settings_.peerTimeoutMs * 3 / 4);
            if (e.state == ENET_PEER_STATE_CONNECTED && answering)
                refuse.push_back(p.get());
            else
                drop.push_back(p.get());
        }
    }
    for (Peer* p : refuse) {
        if (p->state == kFresh)
            Refuse(*p, wire::RefuseCause::Idle, "No hello: disconnected by the service");
        else
            Refuse(*p, wire::RefuseCause::Idle, "Nothing heard: disconnected by the service");
    }
    for (Peer* p : drop) DropNow(*p);
}

void RelayThread::Publish() {
    stats_.rooms = directory_.rooms();
    stats_.halfOpen = gate_.halfOpen();
    std::lock_guard guard(publishedLock_);
    published_ = stats_;
}

ServiceStats RelayThread::Snapshot() const {
    std::lock_guard guard(publishedLock_);
    return published_;
}

}  // namespace zarvel::roomservice
