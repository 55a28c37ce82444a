#include "RoomService.h"

#include <enet/enet.h>
#include <spdlog/spdlog.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "DatagramBatch.h"
#include "ListenShards.h"
#include "platform/rooms/PacketWriter.h"
#include "platform/rooms/RoomNames.h"

namespace zarvel::roomservice {

namespace msg = wire::msg;
using wire::Message;

namespace {

// ENet itself drops anything larger before reassembly; the decoder's own cap is lower, so
// an oversized message still reaches it and is counted.
constexpr size_t kEnetPacketLimit = 2 * wire::kMaxPacket;
constexpr size_t kEnetWaitingLimit = 8 * wire::kMaxPacket;
// Free peer slots kept above the highest one in use: one ENet service call reads at most 256
// datagrams, so the connections it brings in always find a free slot.
constexpr size_t kFreeSlotsAbove = 256;
// Peers per shard when the number of shards is left to the service.
constexpr size_t kPeersPerShard = 256;
constexpr size_t kMaxShards = 256;
// Sockets of an address that carry the service's own datagrams.
constexpr size_t kSendSockets = 4;
// Datagrams read from one host's socket in one pass, at most (and a batch more).
constexpr size_t kPumpLimit = 256;
// A host unheard from is still serviced this often, for ENet's resends and timeouts.
constexpr auto kServiceInterval = std::chrono::milliseconds(10);

std::string AddressText(const ENetAddress& a) {
    char host[64] = "?";
    enet_address_get_host_ip(&a, host, sizeof host);
    return std::string(host) + ":" + std::to_string(a.port);
}

size_t CeilDiv(size_t a, size_t b) {
    return (a + b - 1) / b;
}

}  // namespace

const std::array<RoomService::Route, 256>& RoomService::Routes() {
    // Each client message, the states it is allowed in and its handler; everything else
    // (the service's own codes among them) is unknown or out of state.
    static const std::array<Route, 256> table = [] {
        std::array<Route, 256> t{};
        auto set = [&t](wire::MessageCode code, uint8_t allowed, Handler h) {
            t[static_cast<uint8_t>(code)] = Route{allowed, h};
        };
        using C = wire::MessageCode;
        set(C::Hello, kFresh, &RoomService::OnHello);
        set(C::Ping, kFresh | kWelcomed | kInRoom, &RoomService::OnPing);
        set(C::JoinLobby, kWelcomed, &RoomService::OnJoinLobby);
        set(C::LeaveLobby, kWelcomed, &RoomService::OnLeaveLobby);
        set(C::CreateRoom, kWelcomed, &RoomService::OnCreateRoom);
        set(C::JoinRoom, kWelcomed, &RoomService::OnJoinRoom);
        set(C::JoinRandomRoom, kWelcomed, &RoomService::OnJoinRandomRoom);
        set(C::LeaveRoom, kInRoom, &RoomService::OnLeaveRoom);
        set(C::SetRoomOpen, kInRoom, &RoomService::OnSetRoomOpen);
        set(C::Call, kInRoom, &RoomService::OnCall);
        set(C::CreateObject, kInRoom, &RoomService::OnCreateObject);
        set(C::DestroyObject, kInRoom, &RoomService::OnDestroyObject);
        t[static_cast<uint8_t>(C::Stream)] = Route{kInRoom, nullptr, &RoomService::OnStream};
        return t;
    }();
    return table;
}

RoomService::RoomService(ServiceSettings settings) : settings_(std::move(settings)) {
    if (!settings_.statsFile.empty())
        statsWriter_ = std::make_unique<StatsWriter>(settings_.statsFile);
}

RoomService::~RoomService() {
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
    WriteStats();
    statsWriter_.reset();  // the last counters are on disk before the service is gone
}

bool RoomService::Start(std::string& error) {
    if (enet_initialize() != 0) {
        error = "ENet could not be initialised";
        return false;
    }
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        error = "no epoll instance";
        return false;
    }
    size_t maxPeers = std::max<size_t>(1, settings_.maxPeersPerAddress);
    size_t count = settings_.shards > 0 ? settings_.shards : CeilDiv(maxPeers, kPeersPerShard);
    count = std::clamp<size_t>(count, 1, kMaxShards);
    // The kernel spreads clients over the shards by a hash, not evenly: each has half as
    // many slots again as its share, and the address's own cap is kept by the service.
    size_t slots =
        std::min<size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID, CeilDiv(maxPeers, count) * 3 / 2 + 32);
    for (const auto& text : settings_.listen) {
        auto hosts = CreateListenShards(text, count, slots, wire::kChannelCount, error);
        if (hosts.empty()) return false;
        for (ENetHost* h : hosts) {
            // Room for a few milliseconds of a busy service's traffic (the kernel may cap it).
            enet_socket_set_option(h->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
            enet_socket_set_option(h->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
            h->maximumPacketSize = kEnetPacketLimit;
            h->maximumWaitingData = kEnetWaitingLimit;
            h->intercept = &RoomService::Intercept;
            batch::Adopt(h->socket);
            Shard shard{h, addresses_.size(), h->peerCount, {}, false};
            // Quiet hosts fall due on staggered beats, not all in one pass.
            shard.lastServiced = Clock::now() - kServiceInterval * long(shards_.size() % 16) / 16;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = shards_.size();
            shards_.push_back(shard);
            if (epoll_ctl(epoll_, EPOLL_CTL_ADD, h->socket, &ev) != 0) {
                error = "cannot watch the socket of " + text;
                return false;
            }
            FitPeerWindow(shards_.back());
        }
        addresses_.push_back(AddressText(hosts.front()->address));
        sendSockets_.emplace_back();
        for (size_t i = 0; i < std::min(hosts.size(), kSendSockets); ++i)
            sendSockets_.back().push_back(hosts[i]->socket);
        addressPeers_.push_back(0);
    }
    return true;
}

void RoomService::RunOnce(int waitMs) {
    ready_.resize(std::max<size_t>(1, shards_.size()));
    int got = epoll_wait(epoll_, ready_.data(), int(ready_.size()), std::max(0, waitMs));
    auto now = Clock::now();
    for (int i = 0; i < got; ++i) {
        Shard& shard = shards_[ready_[size_t(i)].data.u64];
        Service(shard, now - shard.lastServiced >= kServiceInterval);
    }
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

void RoomService::Service(Shard& shard, bool due) {
    ++round_;
    servicing_ = this;
    // Stream frames are taken as they are read; ENet, which walks every peer of its host
    // each call, is called for the rest only, and when its timers are due.
    bool forEnet = batch::Pump(shard.host->socket, kPumpLimit, &RoomService::TakeReadAhead, &shard);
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
    // What the round relayed leaves now, not after every other host's round; so do ENet's
    // own acknowledgements and keep-alives.
    FlushAll();
}

void RoomService::FlushAll() {
    for (Shard& shard : shards_)
        if (shard.dirty) {
            shard.dirty = false;
            enet_host_flush(shard.host);
        }
    batch::FlushAll();
    stats_.datagramsDropped = batch::counters().dropped;
    if (relayedArrivals_.empty()) return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t sentNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    for (int64_t arrival : relayedArrivals_) stats_.AddRelayTime(sentNs - arrival);
    relayedArrivals_.clear();
}

void RoomService::FitPeerWindow(Shard& shard) {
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

void RoomService::Handle(ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            auto* peer = static_cast<Peer*>(event.peer->data);
            if (peer && !peer->cut) OnPacket(*peer, {event.packet->data, event.packet->dataLength});
            enet_packet_destroy(event.packet);
            break;
        }
        default:
            break;
    }
}

void RoomService::OnConnect(ENetPeer* enet) {
    auto now = Clock::now();
    auto peer = std::make_unique<Peer>();
    peer->id = nextPeerId_++;
    if (nextPeerId_ == 0) nextPeerId_ = 1;
    peer->enet = enet;
    peer->shard = static_cast<size_t>(std::find_if(shards_.begin(), shards_.end(),
                                                   [&](auto& s) { return s.host == enet->host; }) -
                                      shards_.begin());
    peer->connectedAt = now;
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
    size_t& atAddress = addressPeers_[shards_[p.shard].address];
    if (atAddress >= settings_.maxPeersPerAddress) {
        ++stats_.refused;
        Refuse(p, wire::RefuseCause::Full, "The room service is full: please try again later");
        return;
    }
    ++atAddress;
    p.counted = true;
}

void RoomService::OnDisconnect(ENetPeer* enet) {
    auto* peer = static_cast<Peer*>(enet->data);
    enet->data = nullptr;
    if (!peer) return;
    if (peer->room) RemoveFromRoom(*peer, false);
    LeaveLobbyOf(*peer);
    if (peer->counted) --addressPeers_[shards_[peer->shard].address];
    spdlog::debug("peer {} ({}) gone", peer->id, peer->name);
    peers_.erase(peer->id);
    stats_.peers = peers_.size();
}

void RoomService::OnPacket(Peer& peer, std::span<const uint8_t> packet) {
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
        return;
    }
    if (route.raw) {
        (this->*route.raw)(peer, packet);
        return;
    }
    wire::Decoded decoded = wire::Decode(packet);
    if (decoded.status != wire::DecodeStatus::Ok) {
        ++stats_.malformed;
        return;
    }
    (this->*route.handler)(peer, decoded.message, packet);
}

void RoomService::Send(Peer& to, const Message& m) {
    SendRaw(to, wire::Encode(m), wire::kReliableChannel);
}

void RoomService::SendRaw(Peer& to, const std::vector<uint8_t>& bytes, uint8_t channel) {
    if (to.cut || !to.enet) return;
    if (channel == wire::kStreamChannel && SendDirect(to, {}, bytes)) return;
    uint32_t flags = channel == wire::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE
                                                       : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(to.enet, channel, packet) != 0) enet_packet_destroy(packet);
    shards_[to.shard].dirty = true;
}

void RoomService::Refuse(Peer& p, wire::RefuseCause cause, const std::string& reason) {
    Send(p, msg::Refused{cause, reason});
    if (p.room) RemoveFromRoom(p, false);
    LeaveLobbyOf(p);
    p.cut = true;
    // The refusal goes out before the disconnect; the peer is forgotten when ENet reports it.
    enet_peer_disconnect_later(p.enet, 0);
}

void RoomService::OnHello(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& hello = std::get<msg::Hello>(m);
    if (hello.protocol != wire::kProtocolVersion) {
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
    p.state = kWelcomed;
    ++stats_.welcomed;
    Send(p, msg::Welcome{p.id});
}

void RoomService::OnPing(Peer& p, Message& m, std::span<const uint8_t>) {
    // Unreliable like the ping itself: a lost one is simply asked again, and no
    // acknowledgement rides on it.
    SendRaw(p, wire::Encode(msg::Pong{std::get<msg::Ping>(m).token}), wire::kStreamChannel);
}

void RoomService::OnJoinLobby(Peer& p, Message&, std::span<const uint8_t>) {
    p.wantsLobby = true;
    if (!p.inLobby) EnterLobby(p);
}

void RoomService::OnLeaveLobby(Peer& p, Message&, std::span<const uint8_t>) {
    p.wantsLobby = false;
    LeaveLobbyOf(p);
}

void RoomService::EnterLobby(Peer& p) {
    p.inLobby = true;
    lobby_.insert(&p);
    Send(p, msg::LobbyJoined{});
    Send(p, ListForLobby());
}

void RoomService::LeaveLobbyOf(Peer& p) {
    p.inLobby = false;
    lobby_.erase(&p);
}

std::string RoomService::ChooseRoomName() {
    for (;;) {
        std::string name = "Room-" + std::to_string(nextRoomSeq_);
        if (!rooms_.count(name)) return name;
        ++nextRoomSeq_;
    }
}

void RoomService::OnCreateRoom(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& create = std::get<msg::CreateRoom>(m);
    std::string name = create.name.empty() ? ChooseRoomName() : create.name;
    if (rooms_.count(name)) {
        ++stats_.denied;
        Send(p, msg::CreateRoomFailed{"Room name already exists"});
        return;
    }
    auto room = std::make_unique<Room>();
    room->seq = nextRoomSeq_++;
    room->name = name;
    // Rooms hold at most two; 0 asks for the most.
    room->maxMembers = create.maxMembers == 0
                           ? wire::kMaxMembers
                           : std::min<uint8_t>(create.maxMembers, wire::kMaxMembers);
    Room& r = *room;
    rooms_[name] = std::move(room);
    ++stats_.roomsCreated;
    stats_.rooms = rooms_.size();
    Admit(p, r, true);
}

void RoomService::OnJoinRoom(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& join = std::get<msg::JoinRoom>(m);
    auto it = rooms_.find(join.name);
    const char* reason = nullptr;
    if (it == rooms_.end())
        reason = "No room of that name";
    else if (!it->second->open)
        reason = "The room is closed";
    else if (it->second->members.size() >= it->second->maxMembers)
        reason = "The room is full";
    if (reason) {
        ++stats_.denied;
        Send(p, msg::JoinRoomFailed{reason});
        return;
    }
    Admit(p, *it->second, false);
}

void RoomService::OnJoinRandomRoom(Peer& p, Message&, std::span<const uint8_t>) {
    if (joinable_.empty()) {
        Send(p, msg::RandomJoinFailed{});
        return;
    }
    Admit(p, *joinable_.begin()->second, false);
}

void RoomService::Admit(Peer& p, Room& room, bool created) {
    room.members.push_back(&p);
    p.room = &room;
    p.state = kInRoom;
    LeaveLobbyOf(p);
    UpdateJoinable(room);
    ++stats_.members;
    stats_.largestRoom = std::max<uint64_t>(stats_.largestRoom, room.members.size());

    msg::RoomJoined joined;
    joined.created = created;
    joined.name = room.name;
    joined.maxMembers = room.maxMembers;
    joined.open = room.open;
    joined.masterId = room.members.front()->id;
    for (Peer* member : room.members) joined.members.push_back({member->id, member->name});
    joined.objects = room.objects;
    Send(p, joined);
    for (Peer* member : room.members)
        if (member != &p) Send(*member, msg::MemberJoined{{p.id, p.name}});
}

void RoomService::RemoveFromRoom(Peer& p, bool tellPeer) {
    Room* room = p.room;
    if (!room) return;
    bool wasMaster = room->members.front() == &p;
    std::erase(room->members, &p);
    std::erase_if(room->objects, [&](const wire::WireObject& o) { return o.owner == p.id; });
    p.room = nullptr;
    p.state = kWelcomed;
    --stats_.members;

    if (wasMaster) {
        // The room ends with its master: the others hear that it left and that they are out.
        for (Peer* other : room->members) {
            Send(*other, msg::MemberLeft{p.id, true});
            Send(*other, msg::RoomLeft{});
            other->room = nullptr;
            other->state = kWelcomed;
            --stats_.members;
            if (other->wantsLobby) EnterLobby(*other);
        }
        joinable_.erase(room->seq);
        roomsChanged_ = true;
        rooms_.erase(room->name);
        stats_.rooms = rooms_.size();
    } else {
        for (Peer* other : room->members) Send(*other, msg::MemberLeft{p.id, false});
        UpdateJoinable(*room);
    }
    if (tellPeer) {
        Send(p, msg::RoomLeft{});
        if (p.wantsLobby) EnterLobby(p);
    }
}

void RoomService::UpdateJoinable(Room& room) {
    bool joinable = room.open && room.members.size() < room.maxMembers && !room.members.empty();
    if (joinable)
        joinable_[room.seq] = &room;
    else
        joinable_.erase(room.seq);
    roomsChanged_ = true;
}

msg::RoomList RoomService::ListForLobby() const {
    msg::RoomList list;
    for (const auto& [seq, room] : joinable_) {
        if (list.rooms.size() >= wire::kMaxListedRooms) break;
        list.rooms.push_back(
            {room->name, static_cast<uint8_t>(room->members.size()), room->maxMembers});
    }
    return list;
}

void RoomService::OnLeaveRoom(Peer& p, Message&, std::span<const uint8_t>) {
    RemoveFromRoom(p, true);
}

void RoomService::OnSetRoomOpen(Peer& p, Message& m, std::span<const uint8_t>) {
    Room& room = *p.room;
    if (room.members.front() != &p) {
        ++stats_.denied;
        return;
    }
    room.open = std::get<msg::SetRoomOpen>(m).open;
    UpdateJoinable(room);
    for (Peer* member : room.members) Send(*member, msg::RoomChanged{room.open});
}

void RoomService::OnCall(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& call = std::get<msg::Call>(m);
    Room& room = *p.room;
    auto bytes = wire::Encode(msg::CallReceived{p.id, std::move(call.name), std::move(call.args)});
    for (Peer* member : room.members) {
        bool wanted = call.target == wire::CallTarget::All ||
                      (call.target == wire::CallTarget::Others && member != &p) ||
                      (call.target == wire::CallTarget::Master && member == room.members.front());
        if (wanted) SendRaw(*member, bytes, wire::kReliableChannel);
    }
    ++stats_.callsRelayed;
}

void RoomService::OnCreateObject(Peer& p, Message& m, std::span<const uint8_t>) {
    auto& create = std::get<msg::CreateObject>(m);
    Room& room = *p.room;
    bool taken = std::any_of(room.objects.begin(), room.objects.end(),
                             [&](const auto& o) { return o.owner == p.id && o.id == create.id; });
    if (taken || room.objects.size() >= wire::kMaxRoomObjects) {
        ++stats_.denied;
        return;
    }
    wire::WireObject object{create.id, p.id, std::move(create.templateName)};
    room.objects.push_back(object);
    for (Peer* member : room.members)
        if (member != &p) Send(*member, msg::ObjectCreated{object});
}

void RoomService::OnDestroyObject(Peer& p, Message& m, std::span<const uint8_t>) {
    uint32_t id = std::get<msg::DestroyObject>(m).id;
    Room& room = *p.room;
    size_t removed = std::erase_if(
        room.objects, [&](const wire::WireObject& o) { return o.owner == p.id && o.id == id; });
    if (!removed) {
        ++stats_.denied;
        return;
    }
    for (Peer* member : room.members)
        if (member != &p) Send(*member, msg::ObjectDestroyed{p.id, id});
}

void RoomService::OnStream(Peer& p, std::span<const uint8_t> raw) {
    auto checked = wire::CheckStream(raw);
    if (!checked) {
        ++stats_.malformed;
        return;
    }
    uint32_t id = *checked;
    Room& room = *p.room;
    bool owned = std::any_of(room.objects.begin(), room.objects.end(),
                             [&](const auto& o) { return o.owner == p.id && o.id == id; });
    if (!owned) {
        ++stats_.denied;
        return;
    }
    // The frame was checked whole; the relay copies its items as they are, behind the
    // object id and the sender.
    std::array<uint8_t, 9> prefix;
    prefix[0] = static_cast<uint8_t>(wire::MessageCode::StreamReceived);
    for (int i = 0; i < 4; ++i) {
        prefix[size_t(1 + i)] = static_cast<uint8_t>(id >> (8 * i));
        prefix[size_t(5 + i)] = static_cast<uint8_t>(p.id >> (8 * i));
    }
    auto items = raw.subspan(5);
    for (Peer* member : room.members) {
        if (member == &p || member->cut || !member->enet) continue;
        if (!SendDirect(*member, prefix, items)) {
            ENetPacket* packet = enet_packet_create(nullptr, prefix.size() + items.size(),
                                                    ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
            if (!packet) continue;
            if (!prefix.empty()) std::memcpy(packet->data, prefix.data(), prefix.size());
            if (!items.empty())
                std::memcpy(packet->data + prefix.size(), items.data(), items.size());
            if (enet_peer_send(member->enet, wire::kStreamChannel, packet) != 0) {
                enet_packet_destroy(packet);
                continue;
            }
            shards_[member->shard].dirty = true;
        }
        if (p.arrivalRound == round_ && p.arrivalNs > 0) relayedArrivals_.push_back(p.arrivalNs);
    }
    ++stats_.framesRelayed;
}

void RoomService::RunTimers() {
    auto now = Clock::now();
    auto since = [&](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
    };
    if (roomsChanged_ && since(lastRoomList_) >= settings_.roomListIntervalMs) {
        roomsChanged_ = false;
        lastRoomList_ = now;
        if (!lobby_.empty()) {
            auto bytes = wire::Encode(ListForLobby());
            for (Peer* p : lobby_) SendRaw(*p, bytes, wire::kReliableChannel);
        }
    }
    if (since(lastIdleCheck_) >= 250) {
        lastIdleCheck_ = now;
        std::vector<Peer*> idle;
        for (auto& [id, p] : peers_)
            if (p->state == kFresh && !p->cut &&
                std::chrono::duration_cast<std::chrono::milliseconds>(now - p->connectedAt)
                        .count() >= settings_.helloTimeoutMs)
                idle.push_back(p.get());
        for (Peer* p : idle) {
            ++stats_.idleClosed;
            Refuse(*p, wire::RefuseCause::Idle, "No hello: disconnected by the service");
        }
    }
    if (statsWriter_ && since(lastStats_) >= settings_.statsIntervalMs) {
        lastStats_ = now;
        WriteStats();
    }
}

void RoomService::WriteStats() {
    if (!statsWriter_) return;
    std::string json = stats_.ToJson();
    if (json == lastStatsJson_) return;
    statsWriter_->Post(json);
    lastStatsJson_ = std::move(json);
}

}  // namespace zarvel::roomservice
