#include "platform/rooms/RoomClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>

#include "platform/rooms/RoomNames.h"
#include "platform/rooms/RoomProtocol.h"

namespace zarvel::platform {

namespace {

using Clock = std::chrono::steady_clock;
using namespace rooms;

// Rounds down to whole milliseconds. The steady clock keeps timeouts and round trips right when
// the system time is changed.
int64_t MillisSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Merges lambdas into one callable from which std::visit picks by message type. Without the using
// line, call operators inherited from different bases would be ambiguous.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

struct RoomClient::Impl {
    // Hopping: sent to another instance of the service for a seat, and on the way there;
    // still connected as far as the game is concerned.
    enum class State { Idle, Probing, Connecting, Handshaking, Connected, Hopping };

    // A redirect being followed: the seat held there for this client.
    struct Hop {
        std::string name;
        uint64_t ticket = 0;
        SeatRequest request = SeatRequest::ByName;
        Clock::time_point started{};
    };
    // Redirects followed for one request, at most (the service sends one).
    static constexpr int kMaxHops = 2;

    // A null peer means the connection to this region ended. rttMs is -1 until the first pong, and
    // pingSent keeps its default until ENet has connected, which stops Tick() from repeating a
    // ping too early.
    struct Probe {
        std::string region;
        ENetPeer* peer = nullptr;
        Clock::time_point pingSent{};
        int rttMs = -1;
        bool failed = false;
    };

    // The newest unsent frame of one object; SendStream() keeps at most one per object.
    struct PendingFrame {
        uint32_t objectId;
        std::vector<RoomValue> items;
    };

    RoomClientSettings settings;
    // Not owned. It has to outlive its use here or be cleared with SetListener(nullptr), after
    // which callbacks go to silent.
    RoomListener* listener = nullptr;
    RoomListener silent;

    State state = State::Idle;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::vector<Probe> probes;
    Clock::time_point connectStarted{};
    std::string gameVersion;
    // Survives Teardown(), so a reconnect tries this region alone until ForgetBestRegion() is
    // called.
    std::string bestRegion;

    uint32_t memberId = 0;
    bool inLobby = false;
    bool requestPending = false;  // a create or join awaits its answer
    std::optional<Hop> hop;
    int hops = 0;                 // redirects followed for the pending request
    bool leaving = false;         // LeaveRoom sent, or the room ended under us
    // Stays set after LeaveRoom() until RoomLeft arrives, so CanRequest() refuses a new create or
    // join in between.
    std::optional<RoomInfo> room;
    uint32_t masterId = 0;
    std::vector<RoomMember> members;
    std::vector<RoomObject> objects;
    std::vector<RoomInfo> roomList;
    // Keeps counting across rooms and connections, so an id from an earlier room is not handed out
    // again in the next one.
    uint32_t nextObjectId = 1;

    std::vector<PendingFrame> pendingFrames;
    Clock::time_point lastStreamFlush{};

    uint32_t pingToken = 0;
    bool pingOutstanding = false;
    Clock::time_point pingSent{};
    int pingMs = -1;

    explicit Impl(RoomClientSettings s) : settings(std::move(s)) {
        settings.playerName = CapName(settings.playerName, kMaxPlayerName);
        // ENet is initialised once per process, however many clients are made.
        static std::once_flag enetReady;
        std::call_once(enetReady, [] { enet_initialize(); });
    }

    ~Impl() { Teardown(true); }

    RoomListener& L() { return listener ? *listener : silent; }

    // A null peer is ignored. The channel decides the delivery: the reliable one resends lost
    // packets, while the other lets them go, which suits pings and stream frames because newer
    // ones follow.
    void Send(ENetPeer* to, const Message& m, uint8_t channel = kReliableChannel) {
        if (!to) return;
        auto bytes = Encode(m);
        uint32_t flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE
                                                     : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        // ENet takes over the packet only when the send succeeds; after a failure it is still ours
        // to free.
        if (enet_peer_send(to, channel, packet) != 0) enet_packet_destroy(packet);
    }
    void Send(const Message& m, uint8_t channel = kReliableChannel) { Send(peer, m, channel); }

    void SetTimeouts(ENetPeer* p) {
        // The floor of 100 ms keeps both limits above zero. A setting of 10000 lets ENet drop a
        // silent peer after 5000 ms at the earliest and 10000 ms at the latest.
        auto ms = static_cast<enet_uint32>(std::max(100, settings.timeoutMs));
        enet_peer_timeout(p, 32, ms / 2, ms);
        enet_peer_ping_interval(p, KeepAliveIntervalMs(settings.timeoutMs, std::random_device{}()));
    }

    // Local only: nothing is sent and no callback runs. requestPending is left alone because it
    // belongs to the connection, not to the room.
    void ClearRoom() {
        room.reset();
        members.clear();
        objects.clear();
        pendingFrames.clear();
        masterId = 0;
        leaving = false;
    }

    // Drops the connection and all its state; no callback.
    void Teardown(bool tellService) {
        if (host) {
            if (tellService) {
                for (auto& probe : probes)
                    if (probe.peer) enet_peer_disconnect_now(probe.peer, 0);
                if (peer) enet_peer_disconnect_now(peer, 0);
                enet_host_flush(host);
            }
            enet_host_destroy(host);
        }
        host = nullptr;
        peer = nullptr;
        probes.clear();
        state = State::Idle;
        memberId = 0;
        inLobby = false;
        requestPending = false;
        hop.reset();
        hops = 0;
        pingOutstanding = false;
        pingMs = -1;
        roomList.clear();
        ClearRoom();
    }

    // The teardown comes before the callback, so the listener finds the client idle and may call
    // Connect() from inside OnDisconnected().
    void EndConnection(RoomDisconnect cause, const std::string& reason, bool tellService) {
        Teardown(tellService);
        L().OnDisconnected(cause, reason);
    }

    bool Connect(std::string_view version) {
        if (state != State::Idle) return false;
        std::vector<std::string> candidates;
        if (!bestRegion.empty())
            candidates.push_back(bestRegion);
        else
            candidates = settings.regions;
        if (candidates.empty()) return false;
        // One peer slot for each candidate, since all of them are tried at the same time.
        host = enet_host_create(nullptr, candidates.size(), kChannelCount, 0, 0);
        if (!host) return false;
        gameVersion = std::string(version);
        for (const auto& region : candidates) {
            ENetAddress address;
            std::string hostName;
            // A region that cannot be parsed or resolved is skipped, so one bad entry does not
            // spoil the others.
            if (!SplitHostPort(region, hostName, address.port) ||
                enet_address_set_host(&address, hostName.c_str()) != 0)
                continue;
            ENetPeer* p = enet_host_connect(host, &address, kChannelCount, 0);
            if (!p) continue;
            SetTimeouts(p);
            probes.push_back(Probe{region, p});
        }
        // Nothing could even be started: the caller learns it from the result, and
        // OnDisconnected() is not called.
        if (probes.empty()) {
            Teardown(false);
            return false;
        }
        connectStarted = Clock::now();
        // Counts the probes that were started, not the configured regions: three regions of which
        // one resolves still go straight to Connecting.
        state = probes.size() == 1 ? State::Connecting : State::Probing;
        return true;
    }

    // Keeps the fastest region, lets the others go and greets the service.
    void ChooseRegion() {
        Probe* best = nullptr;
        // With round trips of 80 ms, 35 ms and no answer yet, the second region wins and the third
        // is passed over even if it is connected.
        for (auto& probe : probes) {
            if (!probe.peer || probe.failed) continue;
            // A single region needs no measurement; among several, the fastest answer wins.
            bool measured = probe.rttMs >= 0;
            if (state == State::Connecting || (measured && (!best || probe.rttMs < best->rttMs)))
                best = &probe;
        }
        if (!best) {
            EndConnection(RoomDisconnect::ConnectFailed, "No region of the room service answered",
                          true);
            return;
        }
        // These peers close in the background. Their later events are ignored because they no
        // longer match peer.
        for (auto& probe : probes)
            if (&probe != best && probe.peer) enet_peer_disconnect(probe.peer, 0);
        // best points into probes, so its values are copied out before the vector is cleared.
        peer = best->peer;
        bestRegion = best->region;
        // The probe result seeds the smoothed ping. A single region is not measured, so Ping()
        // stays at -1 until the first regular pong.
        if (best->rttMs >= 0) pingMs = best->rttMs;
        probes.clear();
        state = State::Handshaking;
        connectStarted = Clock::now();  // the hello gets its own time, whatever probing took
        Send(msg::Hello{kProtocolVersion, gameVersion, settings.playerName});
    }

    Probe* ProbeOf(ENetPeer* p) {
        for (auto& probe : probes)
            if (probe.peer == p) return &probe;
        return nullptr;
    }

    // The service sent this client to another instance for its seat: the connection moves
    // there without a word to the game, which hears of the seat (or of its loss) as the
    // answer to the request it made.
    void FollowRedirect(const msg::Redirect& m) {
        ENetAddress address;
        std::string hostName;
        if (hops >= kMaxHops || !SplitHostPort(m.address, hostName, address.port) ||
            enet_address_set_host(&address, hostName.c_str()) != 0) {
            requestPending = false;
            FailRequest(m.request, "The room service sent this game to an address it cannot use");
            return;
        }
        ++hops;
        if (peer) enet_peer_disconnect_now(peer, 0);
        peer = enet_host_connect(host, &address, kChannelCount, 0);
        if (!peer) {
            EndConnection(RoomDisconnect::Lost, "The room service's other server is unreachable",
                          false);
            return;
        }
        SetTimeouts(peer);
        state = State::Hopping;
        inLobby = false;
        roomList.clear();
        pingOutstanding = false;
        hop = Hop{m.name, m.ticket, m.request, Clock::now()};
    }

    void FailRequest(SeatRequest request, const std::string& reason) {
        switch (request) {
            case SeatRequest::ByName:
                L().OnJoinRoomFailed(reason);
                break;
            case SeatRequest::Random:
                L().OnRandomJoinFailed();
                break;
            case SeatRequest::OrCreate:
                L().OnCreateRoomFailed(reason);
                break;
        }
    }

    void OnConnect(ENetPeer* p) {
        if (state == State::Hopping) {
            if (p == peer) Send(msg::Hello{kProtocolVersion, gameVersion, settings.playerName});
            return;
        }
        if (state == State::Connecting) {
            ChooseRegion();
        } else if (state == State::Probing) {
            if (Probe* probe = ProbeOf(p)) {
                probe->pingSent = Clock::now();
                Send(p, msg::Ping{0}, kStreamChannel);
            }
        }
    }

    // While regions are being tried, losing one only rules that one out, even if it had already
    // answered. Once one is chosen, losing it ends the connection.
    void OnDisconnect(ENetPeer* p) {
        if (state == State::Probing || state == State::Connecting) {
            if (Probe* probe = ProbeOf(p)) {
                probe->failed = true;
                probe->peer = nullptr;
            }
            bool anyLeft = std::any_of(probes.begin(), probes.end(),
                                       [](const Probe& pr) { return pr.peer != nullptr; });
            // If the lost region was the last one still awaited, the choice is made now instead of
            // waiting for the probe time to run out.
            if (!anyLeft)
                EndConnection(RoomDisconnect::ConnectFailed,
                              "No region of the room service answered", false);
            else if (state == State::Probing && AllProbesAnswered())
                ChooseRegion();
            return;
        }
        if (p != peer) return;  // a region we let go
        peer = nullptr;
        EndConnection(RoomDisconnect::Lost, "The connection to the room service was lost", false);
    }

    void OnProbePong(ENetPeer* p) {
        Probe* probe = ProbeOf(p);
        // Repeated pings can bring several pongs; the first one counts.
        if (!probe || probe->rttMs >= 0) return;
        probe->rttMs = static_cast<int>(MillisSince(probe->pingSent));
        if (AllProbesAnswered()) ChooseRegion();
    }

    // A failed region counts as answered, otherwise it would hold up the choice until the probe
    // time ends.
    bool AllProbesAnswered() const {
        return std::all_of(probes.begin(), probes.end(),
                           [](const Probe& pr) { return pr.rttMs >= 0 || pr.failed; });
    }

    RoomMember* MemberById(uint32_t id) {
        for (auto& m : members)
            if (m.id == id) return &m;
        return nullptr;
    }

    // An id is looked up together with its owner, since this client numbers its objects by itself
    // and another member may use the same number.
    RoomObject* ObjectOf(uint32_t owner, uint32_t id) {
        for (auto& o : objects)
            if (o.ownerId == owner && o.id == id) return &o;
        return nullptr;
    }

    // Template "Ball" gives the name "Ball(Clone)", which is what FindObject() compares with.
    // memberId must already be set, as isMine depends on it.
    RoomObject MakeObject(const WireObject& w) const {
        return RoomObject{w.id, w.owner, w.templateName, w.templateName + "(Clone)",
                          w.owner == memberId};
    }

    // The objects are all removed before the first callback, so the listener sees a consistent
    // list and may change it without disturbing the loop.
    void RemoveObjectsOf(uint32_t owner) {
        std::vector<RoomObject> gone;
        std::erase_if(objects, [&](const RoomObject& o) {
            if (o.ownerId != owner) return false;
            gone.push_back(o);
            return true;
        });
        for (const auto& o : gone) L().OnObjectDestroyed(o);
    }

    void Handle(Message&& message, ENetPeer* from) {
        if (state == State::Probing) {
            if (std::holds_alternative<msg::Pong>(message)) OnProbePong(from);
            return;
        }
        if (from != peer) return;
        bool welcomed = state == State::Connected;
        std::visit(
            Overloaded{
                [&](msg::Welcome& m) {
                    if (state == State::Hopping && hop) {
                        // At the other instance: the held seat is asked for at once.
                        state = State::Connected;
                        memberId = m.memberId;
                        if (settings.autoJoinLobby) Send(msg::JoinLobby{});
                        Send(msg::JoinClaimedRoom{hop->name, hop->ticket, hop->request});
                        hop.reset();
                        return;
                    }
                    if (state != State::Handshaking) return;
                    state = State::Connected;
                    memberId = m.memberId;
                    L().OnConnected();
                    if (state == State::Connected && settings.autoJoinLobby) Send(msg::JoinLobby{});
                },
                [&](msg::Refused& m) { EndConnection(RoomDisconnect::Refused, m.reason, true); },
                [&](msg::Pong& m) {
                    if (!pingOutstanding || m.token != pingToken) return;
                    pingOutstanding = false;
                    int rtt = static_cast<int>(MillisSince(pingSent));
                    pingMs = pingMs < 0 ? rtt : (3 * pingMs + rtt + 2) / 4;
                },
                [&](msg::LobbyJoined&) {
                    if (!welcomed || room) return;
                    inLobby = true;
                    L().OnJoinedLobby();
                },
                [&](msg::RoomList& m) {
                    if (!welcomed) return;
                    roomList.clear();
                    for (auto& r : m.rooms)
                        roomList.push_back(RoomInfo{r.name, r.members, r.maxMembers, true});
                    L().OnRoomListUpdated();
                },
                [&](msg::Redirect& m) {
                    if (!welcomed || !requestPending || room) return;
                    FollowRedirect(m);
                },
                [&](msg::RoomJoined& m) {
                    if (!welcomed) return;
                    requestPending = false;
                    inLobby = false;
                    ClearRoom();
                    room = RoomInfo{m.name, int(m.members.size()), m.maxMembers, m.open};
                    masterId = m.masterId;
                    for (auto& w : m.members)
                        members.push_back(RoomMember{w.id, w.name, w.id == m.masterId});
                    for (auto& w : m.objects) objects.push_back(MakeObject(w));
                    if (m.created) L().OnRoomCreated();
                    if (InRoom()) L().OnRoomJoined();
                },
                [&](msg::CreateRoomFailed& m) {
                    requestPending = false;
                    L().OnCreateRoomFailed(m.reason);
                },
                [&](msg::JoinRoomFailed& m) {
                    requestPending = false;
                    L().OnJoinRoomFailed(m.reason);
                },
                [&](msg::RandomJoinFailed&) {
                    requestPending = false;
                    L().OnRandomJoinFailed();
                },
                [&](msg::MemberJoined& m) {
                    if (!room || MemberById(m.member.id) || members.size() >= kMaxMembers) return;
                    members.push_back(RoomMember{m.member.id, m.member.name, false});
                    room->memberCount = int(members.size());
                    L().OnMemberJoined(members.back());
                },
                [&](msg::MemberLeft& m) {
                    if (!room) return;
                    RoomMember* member = MemberById(m.memberId);
                    if (!member) return;
                    RoomMember gone = *member;
                    std::erase_if(members, [&](const RoomMember& x) { return x.id == gone.id; });
                    room->memberCount = int(members.size());
                    // The room ended with its master: RoomLeft follows, and LeaveRoom() called
                    // from the callback below has nothing left to do.
                    if (m.roomEnded) leaving = true;
                    RemoveObjectsOf(gone.id);
                    L().OnMemberLeft(gone);
                },
                [&](msg::RoomLeft&) {
                    if (!room) return;
                    ClearRoom();
                    L().OnRoomLeft();
                },
                [&](msg::RoomChanged& m) {
                    if (!room) return;
                    room->open = m.open;
                    L().OnRoomChanged();
                },
                [&](msg::CallReceived& m) {
                    if (!room || leaving) return;
                    L().OnRpcReceived(RoomCall{m.sender, std::move(m.name), std::move(m.args)});
                },
                [&](msg::ObjectCreated& m) {
                    if (!room || ObjectOf(m.object.owner, m.object.id)) return;
                    if (objects.size() >= kMaxRoomObjects) return;
                    objects.push_back(MakeObject(m.object));
                    L().OnObjectCreated(objects.back());
                },
                [&](msg::ObjectDestroyed& m) {
                    RoomObject* object = room ? ObjectOf(m.owner, m.id) : nullptr;
                    if (!object || object->isMine) return;
                    RoomObject gone = *object;
                    std::erase_if(objects, [&](const RoomObject& o) {
                        return o.ownerId == gone.ownerId && o.id == gone.id;
                    });
                    L().OnObjectDestroyed(gone);
                },
                [&](msg::StreamReceived& m) {
                    if (!room || leaving) return;
                    RoomObject* object = ObjectOf(m.sender, m.objectId);
                    if (!object) return;
                    RoomObject copy = *object;
                    L().OnStreamReceived(copy, m.items);
                },
                [](auto&) {},  // codes the service never sends
            },
            message);
    }

    // Only the first call waits, for up to waitMs; the events already queued are then taken
    // without blocking.
    void Pump(int waitMs) {
        if (!host) return;
        ENetEvent event;
        int got = enet_host_service(host, &event, static_cast<enet_uint32>(std::max(0, waitMs)));
        while (got > 0 && host) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    OnConnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    OnDisconnect(event.peer);
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    Decoded d = Decode({event.packet->data, event.packet->dataLength});
                    // The packet is freed before Handle(), whose callbacks may destroy the host.
                    enet_packet_destroy(event.packet);
                    if (d.status == DecodeStatus::Ok) Handle(std::move(d.message), event.peer);
                    break;
                }
                default:
                    break;
            }
            // The handler may have ended the connection, and a destroyed host must not be asked
            // for more events.
            if (!host) break;
            got = enet_host_check_events(host, &event);
        }
    }

    void Tick() {
        if (!host) return;
        if (state == State::Probing) {
            if (MillisSince(connectStarted) >= settings.regionProbeMs) {
                ChooseRegion();
                if (!host) return;
            } else {
                // Pings are unreliable: ask again a region that has not answered yet.
                for (auto& probe : probes) {
                    if (probe.peer && probe.rttMs < 0 && probe.pingSent != Clock::time_point{} &&
                        MillisSince(probe.pingSent) >= 250) {
                        probe.pingSent = Clock::now();
                        Send(probe.peer, msg::Ping{0}, kStreamChannel);
                    }
                }
                enet_host_flush(host);
                return;
            }
        }
        if (state == State::Handshaking && MillisSince(connectStarted) >= settings.timeoutMs) {
            EndConnection(RoomDisconnect::ConnectFailed, "The room service did not answer", true);
            return;
        }
        if (state == State::Hopping && hop &&
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - hop->started)
                    .count() >= settings.timeoutMs) {
            EndConnection(RoomDisconnect::Lost, "The room service's other server did not answer",
                          true);
            return;
        }
        if (state != State::Connected) return;
        // An unanswered ping is given up after a few intervals (the packet may be lost).
        int64_t sincePing = MillisSince(pingSent);
        if (sincePing >= settings.pingIntervalMs &&
            (!pingOutstanding || sincePing >= 4 * settings.pingIntervalMs)) {
            pingOutstanding = true;
            pingSent = Clock::now();
            Send(msg::Ping{++pingToken}, kStreamChannel);
        }
        FlushStreams();
        if (host) enet_host_flush(host);
    }

    // Sends the waiting frames of all objects together once the send interval has passed.
    void FlushStreams() {
        if (pendingFrames.empty()) return;
        // A rate of 20 leaves at least 50 ms between flushes. A rate of 0, or one above 1000,
        // sends on every Tick() that has frames.
        if (settings.sendRate > 0 && MillisSince(lastStreamFlush) < 1000 / settings.sendRate)
            return;
        lastStreamFlush = Clock::now();
        for (auto& frame : pendingFrames)
            Send(msg::Stream{frame.objectId, std::move(frame.items)}, kStreamChannel);
        pendingFrames.clear();
    }

    bool CanRequest() const { return state == State::Connected && !room && !requestPending; }
    // A create or join: one at a time, answered by joined or failed.
    bool Request(const Message& m) {
        requestPending = true;
        hops = 0;
        Send(m);
        return true;
    }
    bool InRoom() const { return state == State::Connected && room && !leaving; }
};

RoomClient::RoomClient(RoomClientSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
RoomClient::~RoomClient() = default;

void RoomClient::SetListener(RoomListener* listener) {
    impl_->listener = listener;
}
const RoomClientSettings& RoomClient::settings() const {
    return impl_->settings;
}
void RoomClient::SetPlayerName(std::string name) {
    // The name travels in the hello, so a change during a connection reaches the service at the
    // next Connect().
    impl_->settings.playerName = CapName(name, rooms::kMaxPlayerName);
}

bool RoomClient::Connect(std::string_view gameVersion) {
    return impl_->Connect(gameVersion);
}

void RoomClient::Disconnect() {
    // Without this check an idle client would report a disconnection that did not happen.
    if (impl_->state == Impl::State::Idle) return;
    impl_->EndConnection(RoomDisconnect::Closed, "Disconnected", true);
}

void RoomClient::ForgetBestRegion() {
    impl_->bestRegion.clear();
}
const std::string& RoomClient::BestRegion() const {
    return impl_->bestRegion;
}

void RoomClient::Service(int waitMs) {
    impl_->Pump(waitMs);
    impl_->Tick();
}

bool RoomClient::IsConnected() const {
    // On the way to another instance for a seat is still connected to the service.
    return impl_->state == Impl::State::Connected || impl_->state == Impl::State::Hopping;
}
bool RoomClient::InLobby() const {
    return IsConnected() && impl_->inLobby;
}
bool RoomClient::InRoom() const {
    return impl_->InRoom();
}
bool RoomClient::IsMasterClient() const {
    return InRoom() && impl_->masterId == impl_->memberId;
}
uint32_t RoomClient::LocalMemberId() const {
    return impl_->memberId;
}

bool RoomClient::JoinLobby() {
    if (impl_->state != Impl::State::Connected || impl_->room || impl_->inLobby) return false;
    impl_->Send(rooms::msg::JoinLobby{});
    return true;
}

bool RoomClient::LeaveLobby() {
    if (!InLobby()) return false;
    impl_->inLobby = false;
    impl_->roomList.clear();
    impl_->Send(rooms::msg::LeaveLobby{});
    return true;
}

bool RoomClient::CreateRoom(std::string_view name, int maxMembers) {
    // An empty name passes here, unlike in JoinRoom().
    if (!impl_->CanRequest() || !IsValidName(name, rooms::kMaxRoomName)) return false;
    // The range check also keeps the cast to uint8_t below from losing bits.
    if (maxMembers < 1 || maxMembers > rooms::kMaxMembers) return false;
    return impl_->Request(
        rooms::msg::CreateRoom{std::string(name), static_cast<uint8_t>(maxMembers)});
}

bool RoomClient::JoinRoom(std::string_view name) {
    if (!impl_->CanRequest() || name.empty() || !IsValidName(name, rooms::kMaxRoomName))
        return false;
    return impl_->Request(rooms::msg::JoinRoom{std::string(name)});
}

bool RoomClient::JoinRandomRoom() {
    if (!impl_->CanRequest()) return false;
    return impl_->Request(rooms::msg::JoinRandomRoom{});
}

bool RoomClient::JoinOrCreateRoom() {
    if (!impl_->CanRequest()) return false;
    return impl_->Request(rooms::msg::JoinOrCreateRoom{});
}

bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    impl_->leaving = true;
    // Queued frames would otherwise still go out after the leave message.
    impl_->pendingFrames.clear();
    impl_->Send(rooms::msg::LeaveRoom{});
    return true;
}

bool RoomClient::SetRoomOpen(bool open) {
    if (!IsMasterClient()) return false;
    impl_->Send(rooms::msg::SetRoomOpen{open});
    return true;
}

const std::vector<RoomInfo>& RoomClient::RoomList() const {
    return impl_->roomList;
}
std::optional<RoomInfo> RoomClient::CurrentRoom() const {
    return InRoom() ? impl_->room : std::nullopt;
}
const std::vector<RoomMember>& RoomClient::Members() const {
    return impl_->members;
}

bool RoomClient::RPC(std::string_view name, RpcTarget target, std::vector<RoomValue> args) {
    if (!InRoom() || name.empty() || !IsValidName(name, rooms::kMaxCallName)) return false;
    if (args.size() > rooms::kMaxCallArgs || !ValuesFit(args, rooms::kMaxCallPayload)) return false;
    // The cast relies on RpcTarget and CallTarget giving the same number to the same target.
    impl_->Send(rooms::msg::Call{std::string(name), static_cast<rooms::CallTarget>(target),
                                 std::move(args)});
    return true;
}

std::optional<uint32_t> RoomClient::CreateObject(std::string_view templateName) {
    if (!InRoom() || templateName.empty() || !IsValidName(templateName, rooms::kMaxTemplateName))
        return std::nullopt;
    if (impl_->objects.size() >= rooms::kMaxRoomObjects) return std::nullopt;
    uint32_t id = impl_->nextObjectId++;
    rooms::WireObject w{id, impl_->memberId, std::string(templateName)};
    // Added locally without waiting for the service, so the id can be used in SendStream() at
    // once. OnObjectCreated() is not called for it.
    impl_->objects.push_back(impl_->MakeObject(w));
    impl_->Send(rooms::msg::CreateObject{id, w.templateName});
    return id;
}

bool RoomClient::DestroyObject(uint32_t objectId) {
    RoomObject* object = impl_->ObjectOf(impl_->memberId, objectId);
    if (!InRoom() || !object) return false;
    std::erase_if(impl_->objects,
                  [&](const RoomObject& o) { return o.isMine && o.id == objectId; });
    // Drops the waiting frame too, so none is sent for an object that is gone.
    std::erase_if(impl_->pendingFrames, [&](const auto& f) { return f.objectId == objectId; });
    impl_->Send(rooms::msg::DestroyObject{objectId});
    return true;
}

const std::vector<RoomObject>& RoomClient::Objects() const {
    return impl_->objects;
}

const RoomObject* RoomClient::FindObject(std::string_view name) const {
    // Objects made from one template share a name; the earliest in the list is returned. The
    // pointer is valid until the object list changes.
    for (const auto& o : impl_->objects)
        if (o.name == name) return &o;
    return nullptr;
}

bool RoomClient::SendStream(uint32_t objectId, std::vector<RoomValue> items) {
    if (!InRoom() || !impl_->ObjectOf(impl_->memberId, objectId)) return false;
    if (items.size() > rooms::kMaxStreamItems || !ValuesFit(items, rooms::kMaxStreamPayload))
        return false;
    // A waiting frame is overwritten in place: three calls between two flushes send only the
    // third.
    for (auto& frame : impl_->pendingFrames) {
        if (frame.objectId == objectId) {
            frame.items = std::move(items);
            return true;
        }
    }
    impl_->pendingFrames.push_back({objectId, std::move(items)});
    return true;
}

bool RoomClient::SendStream(uint32_t objectId, std::vector<uint8_t> bytes) {
    std::vector<RoomValue> items;
    items.emplace_back(std::move(bytes));
    return SendStream(objectId, std::move(items));
}

void RoomClient::SetSendRate(int framesPerSecond) {
    // A negative rate becomes 0, which removes the limit.
    impl_->settings.sendRate = std::max(0, framesPerSecond);
}

int RoomClient::Ping() const {
    return impl_->pingMs;
}

}  // namespace zarvel::platform
