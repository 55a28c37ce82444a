// The service faces the public: peers that never finish leaving, connects that are never
// acknowledged, many players behind one address, datagrams that are nobody's, replays of
// what a player sent. None of it takes a place from a real player for long, or the service
// down.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <enet/protocol.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "server/rooms/DatagramTap.h"
#include "server/rooms/RawPeer.h"
#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

namespace wire = platform::rooms;
namespace msg = wire::msg;
using Bytes = std::vector<uint8_t>;

// A plain UDP socket on a loopback address of its own choosing, for datagrams no ENet
// would send.
class Udp {
public:
    Udp(const std::string& source, const std::string& service) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        auto colon = service.rfind(':');
        to_.sin_family = AF_INET;
        to_.sin_port = htons(uint16_t(std::stoi(service.substr(colon + 1))));
        inet_pton(AF_INET, service.substr(0, colon).c_str(), &to_.sin_addr);
    }
    ~Udp() { close(fd_); }
    Udp(const Udp&) = delete;
    Udp& operator=(const Udp&) = delete;
    void Send(const Bytes& d) {
        sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_);
    }

private:
    int fd_ = -1;
    sockaddr_in to_{};
};

// ENet's connect request as a client sends it first, with its own connect id.
Bytes ConnectDatagram(uint32_t connectId) {
    ENetProtocolHeader header{};
    header.peerID = ENET_HOST_TO_NET_16(uint16_t(unsigned(ENET_PROTOCOL_MAXIMUM_PEER_ID) |
                                                 unsigned(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME)));
    header.sentTime = ENET_HOST_TO_NET_16(1);
    ENetProtocolConnect c{};
    c.header.command = uint8_t(unsigned(ENET_PROTOCOL_COMMAND_CONNECT) |
                               unsigned(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
    c.header.channelID = 0xFF;
    c.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    c.incomingSessionID = 0xFF;
    c.outgoingSessionID = 0xFF;
    c.mtu = ENET_HOST_TO_NET_32(1392);
    c.windowSize = ENET_HOST_TO_NET_32(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    c.channelCount = ENET_HOST_TO_NET_32(wire::kChannelCount);
    c.packetThrottleInterval = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    c.packetThrottleAcceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    c.packetThrottleDeceleration = ENET_HOST_TO_NET_32(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    c.connectID = connectId;
    Bytes out(sizeof header + sizeof c);
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + sizeof header, &c, sizeof c);
    return out;
}

// A raw peer that said hello and was welcomed.
std::unique_ptr<RawPeer> Welcomed(const ServiceProcess& service, const std::string& name,
                                  const std::string& source = "") {
    auto raw = std::make_unique<RawPeer>(service.address(), source);
    if (!raw->connected()) return nullptr;
    raw->Send(msg::Hello{wire::kProtocolVersion, "v1.0", name});
    if (!raw->WaitFor(wire::MessageCode::Welcome)) return nullptr;
    return raw;
}

// The service's own caps, for the tests that leave them as they are.
ServiceOptions ServiceDefaults() {
    ServiceOptions o;
    o.peersPerSource = 0;
    o.halfOpenPerSource = 0;
    o.halfOpen = 0;
    return o;
}
constexpr uint64_t kDefaultHalfOpenPerSource = 8;

uint64_t Count(const nlohmann::json& stats, const char* key) {
    return stats.contains(key) ? stats[key].get<uint64_t>() : 0;
}

// A welcomed peer sends ENet's disconnect with the acknowledge flag and no sent time: ENet
// waits for an acknowledgement that it never queues and never times the peer out. Twenty
// of them once filled a service of twenty places.
TEST(HostilePeers, PeersThatNeverFinishLeavingAreDroppedAndTheirPlacesFreed) {
    struct Case {
        const char* what;
        bool keepsTalking;  // goes on sending pings after its disconnect
    };
    for (const Case& c : {Case{"silent after its disconnect", false},
                          Case{"still pinging after its disconnect", true}}) {
        SCOPED_TRACE(c.what);
        constexpr int kPlaces = 20;
        // The fixture's peer timeout is 1.5 s: nothing of use for that long, and a peer goes.
        ServiceProcess service({"--max-peers", std::to_string(kPlaces), "--shards", "1"},
                               ServiceDefaults());
        ASSERT_TRUE(service.running());
        std::vector<std::unique_ptr<RawPeer>> stuck;
        for (int i = 0; i < kPlaces; ++i) {
            // Each from an address of its own, as players of a public service are.
            stuck.push_back(Welcomed(service, "Stuck" + std::to_string(i),
                                     "127.0.2." + std::to_string(i + 1)));
            ASSERT_TRUE(stuck.back());
            stuck.back()->SendDatagram(stuck.back()->DisconnectDatagram(true, false));
        }
        ASSERT_EQ(
            service.WaitForStats([](const auto& s) { return s["welcomed"] == kPlaces; })["welcomed"],
            kPlaces);
        auto gone = [](const auto& s) { return s["peers"] == 0; };
        nlohmann::json stats;
        for (int waited = 0; waited < 6000; waited += 100) {
            if (c.keepsTalking)
                for (auto& raw : stuck) raw->Send(msg::Ping{1});
            stats = service.WaitForStats(gone, 100);
            if (gone(stats)) break;
        }
        EXPECT_EQ(stats["peers"], 0);
        EXPECT_EQ(Count(stats, "idleDropped"), uint64_t(kPlaces));

        Player player(service.address(), "Real");
        ASSERT_TRUE(player.client.Connect("v1.0"));
        EXPECT_TRUE(PumpUntil({&player}, [&] {
            return player.client.InLobby() || player.Heard("disconnected");
        }));
        EXPECT_TRUE(player.client.InLobby()) << player.disconnectReason;
    }
}

// A peer that stays connected at ENet's level (it acknowledges everything) but never sends
// a message of its own is told why it is dropped; a player who pings stays.
TEST(HostilePeers, AConnectedPeerThatSaysNothingIsToldAndDropped) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    auto mute = Welcomed(service, "Mute");
    ASSERT_TRUE(mute);
    Player player(service.address(), "Talker");
    ASSERT_TRUE(player.client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil({&player}, [&] { return player.client.InLobby(); }));
    // The raw peer's ENet is serviced (it acknowledges) but sends nothing else.
    std::optional<wire::Message> refused;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        refused = mute->WaitFor(wire::MessageCode::Refused, 20);
        PumpFor({&player}, 20);
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<msg::Refused>(*refused).cause, wire::RefuseCause::Idle);
    auto stats = service.WaitForStats([](const auto& s) { return s["peers"] == 1; });
    EXPECT_EQ(stats["peers"], 1);
    EXPECT_EQ(Count(stats, "idleDropped"), 1u);
    EXPECT_TRUE(player.client.InLobby());
}

// Seven thousand connects from one address, none of them acknowledged, once shut newcomers
// out for half a minute.
TEST(HostileHandshakes, AFloodOfUnansweredConnectsFromOneAddressLeavesOthersIn) {
    ServiceProcess service({"--max-peers", "20", "--shards", "1"}, ServiceDefaults());
    ASSERT_TRUE(service.running());
    Udp flood("127.0.0.2", service.address());
    for (uint32_t i = 0; i < 7000; ++i) flood.Send(ConnectDatagram(0x5000 + i));

    Player player(service.address(), "Newcomer");
    ASSERT_TRUE(player.client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({&player}, [&] {
        return player.client.InLobby() || player.Heard("disconnected");
    }));
    EXPECT_TRUE(player.client.InLobby()) << player.disconnectReason;
    auto stats = service.WaitForStats([](const auto& s) { return s["connectsRefused"] > 0; });
    EXPECT_GT(Count(stats, "connectsRefused"), 0u);
    // The flood's address holds its eight at most (of the service's twenty slots); the
    // count is the service's whole, and a snapshot taken while the newcomer was still
    // shaking hands has that one too.
    EXPECT_LE(Count(stats, "halfOpen"), kDefaultHalfOpenPerSource + 1);
    // The half-open ones are given up quickly, and the player stays.
    EXPECT_TRUE(PumpUntil(
        {&player},
        [&] {
            stats = service.Stats();
            return stats["halfOpen"] == 0 && Count(stats, "handshakesExpired") > 0;
        },
        6000));
    EXPECT_EQ(stats["halfOpen"], 0);
    EXPECT_GT(Count(stats, "handshakesExpired"), 0u);
    EXPECT_EQ(stats["peers"], 1);
}

// The same from many addresses: the service's own cap holds, the players it has go on, and
// once the flood stops a newcomer is in within a handshake timeout.
TEST(HostileHandshakes, AFloodFromManyAddressesIsCappedOverall) {
    ServiceOptions options;
    options.halfOpen = 24;
    options.halfOpenPerSource = 0;
    ServiceProcess service({"--max-peers", "64", "--shards", "2", "--handshake-timeout-ms", "500"},
                           options);
    ASSERT_TRUE(service.running());
    auto host = std::make_unique<Player>(service.address(), "Host");
    ASSERT_TRUE(host->client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil({host.get()}, [&] { return host->client.InLobby(); }));

    std::vector<std::unique_ptr<Udp>> sources;
    for (int i = 0; i < 40; ++i)
        sources.push_back(std::make_unique<Udp>("127.0.1." + std::to_string(i + 1), service.address()));
    uint64_t mostHalfOpen = 0;
    uint32_t id = 1;
    for (int burst = 0; burst < 10; ++burst) {
        for (auto& s : sources)
            for (int k = 0; k < 20; ++k) s->Send(ConnectDatagram(id++));
        PumpFor({host.get()}, 30);
        mostHalfOpen = std::max(mostHalfOpen, Count(service.Stats(), "halfOpen"));
    }
    EXPECT_LE(mostHalfOpen, 24u);
    // The player already in goes on meeting others' rooms.
    ASSERT_TRUE(host->client.CreateRoom("Still"));
    ASSERT_TRUE(PumpUntil({host.get()}, [&] { return host->client.InRoom(); }));
    auto stats = service.Stats();
    EXPECT_GT(Count(stats, "connectsRefused"), 0u);
    // The flood's half-open connections are given up a handshake timeout after they came.
    EXPECT_TRUE(PumpUntil(
        {host.get()}, [&] { return service.Stats()["halfOpen"] == 0; }, 3000));

    Player late(service.address(), "Late");
    ASSERT_TRUE(late.client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({&late, host.get()},
                          [&] { return late.client.InLobby() || late.Heard("disconnected"); }));
    EXPECT_TRUE(late.client.InLobby()) << late.disconnectReason;
    EXPECT_TRUE(host->client.InRoom());
}

// One source address holds at most its cap of players; the next is refused with a reason,
// another address is not held back, and a place that frees is taken again.
TEST(HostileSources, OneAddressHoldsAtMostItsCapOfPlayers) {
    ServiceOptions options;
    options.peersPerSource = 2;
    options.shortTimeouts = false;  // the raw peers send nothing once welcomed
    ServiceProcess service({}, options);
    ASSERT_TRUE(service.running());
    auto first = Welcomed(service, "One", "127.0.0.5");
    auto second = Welcomed(service, "Two", "127.0.0.5");
    ASSERT_TRUE(first && second);
    RawPeer third(service.address(), "127.0.0.5");
    ASSERT_TRUE(third.connected());
    auto refused = third.WaitFor(wire::MessageCode::Refused);
    ASSERT_TRUE(refused);
    EXPECT_EQ(std::get<msg::Refused>(*refused).cause, wire::RefuseCause::Full);
    EXPECT_NE(std::get<msg::Refused>(*refused).reason.find("one address"), std::string::npos);
    EXPECT_TRUE(Welcomed(service, "Elsewhere", "127.0.0.6"));
    // The refused one is let go.
    for (int i = 0; i < 100 && !third.disconnected(); ++i) third.Pump(20);
    EXPECT_TRUE(third.disconnected());

    first.reset();  // disconnects
    ASSERT_EQ(service.WaitForStats([](const auto& s) { return s["peers"] == 1; })["peers"], 1);
    EXPECT_TRUE(Welcomed(service, "Again", "127.0.0.5"));
}

// Datagrams that are nobody's, from a stranger or from a player's own socket: each is
// dropped and counted, and the player goes on.
TEST(HostileDatagrams, DatagramsThatAreNobodysAreCountedAndDropped) {
    ServiceProcess service({"--shards", "1"}, ServiceDefaults());
    ASSERT_TRUE(service.running());
    auto raw = Welcomed(service, "Raw");
    ASSERT_TRUE(raw);
    Udp stranger("127.0.0.7", service.address());

    Bytes disconnect = raw->DisconnectDatagram(true, true);  // this peer's slot and session
    auto withWord = [&](unsigned word, const Bytes& rest) {
        Bytes d(2 + rest.size());
        d[0] = uint8_t(word >> 8);
        d[1] = uint8_t(word);
        if (!rest.empty()) std::memcpy(d.data() + 2, rest.data(), rest.size());
        return d;
    };
    unsigned own = (unsigned(disconnect[0]) << 8 | disconnect[1]) &
                   ~unsigned(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME);
    unsigned otherSession = own ^ (1u << ENET_PROTOCOL_HEADER_SESSION_SHIFT);
    Bytes ping{uint8_t(unsigned(ENET_PROTOCOL_COMMAND_PING) |
                       unsigned(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE)),
               0xFF, 0, 9};
    struct Case {
        const char* what;
        Bytes datagram;
        bool fromPeer;  // from the player's own socket, else from a stranger
    };
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"one byte", {0x00}, false},
        {"longer than any of ENet's", Bytes(9000, 0xEE), false},
        {"a header and no command", withWord(own, {}), true},
        {"a slot beyond the host's", withWord(0x0FF0, ping), false},
        {"no slot and no connect", withWord(ENET_PROTOCOL_MAXIMUM_PEER_ID, ping), false},
        {"the player's slot from another address", withWord(own, ping), false},
        {"the player's slot in another session", withWord(otherSession, ping), true},
        {"compressed, and the service has no compressor",
         withWord(own | ENET_PROTOCOL_HEADER_FLAG_COMPRESSED, ping), true},
        {"an unknown command", withWord(own, {0x0E, 0xFF, 0, 1}), true},
        {"command zero", withWord(own, {0x00, 0xFF, 0, 1}), true},
        {"a command cut short", withWord(own, {ENET_PROTOCOL_COMMAND_SEND_RELIABLE, 0, 0, 1, 0}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t before = Count(service.Stats(), "garbage");
        if (c.fromPeer)
            raw->SendDatagram(c.datagram);
        else
            stranger.Send(c.datagram);
        raw->Send(msg::Ping{5});
        ASSERT_TRUE(raw->WaitFor(wire::MessageCode::Pong));
        auto after = service.WaitForStats(
            [&](const auto& s) { return Count(s, "garbage") >= before + 1; }, 1000);
        EXPECT_EQ(Count(after, "garbage"), before + 1);
        EXPECT_EQ(after["peers"], 1);
    }
    EXPECT_FALSE(raw->disconnected());

    // A flood of random bytes from many ports: the service goes on serving.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<Udp>> ports;
    for (int i = 0; i < 8; ++i) ports.push_back(std::make_unique<Udp>("127.0.0.8", service.address()));
    for (int i = 0; i < 20000; ++i) {
        Bytes d(1 + random() % 1400);
        for (auto& b : d) b = uint8_t(random());
        ports[size_t(i) % ports.size()]->Send(d);
    }
    raw->Send(msg::Ping{6});
    EXPECT_TRUE(raw->WaitFor(wire::MessageCode::Pong, 3000));
    EXPECT_GT(Count(service.WaitForStats([](const auto& s) { return s["garbage"] > 1000; }),
                    "garbage"),
              1000u);
    Player player(service.address(), "After");
    ASSERT_TRUE(player.client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({&player}, [&] { return player.client.InLobby(); }));
}

// Everything a player sent, captured on its way and sent again from its own address, while
// it plays and after it left: nothing happens twice, and nothing stays.
TEST(HostileReplays, APlayersDatagramsReplayedChangeNothing) {
    ServiceProcess service({"--handshake-timeout-ms", "500"});
    ASSERT_TRUE(service.running());
    DatagramTap tap(service.address());
    ASSERT_TRUE(tap.running());
    auto host = std::make_unique<Player>(tap.address(), "Host");
    auto guest = std::make_unique<Player>(service.address(), "Guest");
    for (Player* p : {host.get(), guest.get()}) {
        ASSERT_TRUE(p->client.Connect("v1.0"));
        ASSERT_TRUE(PumpUntil({p}, [&] { return p->client.InLobby(); }));
    }
    ASSERT_TRUE(host->client.CreateRoom("Replayed"));
    ASSERT_TRUE(PumpUntil({host.get()}, [&] { return host->client.InRoom(); }));
    ASSERT_TRUE(guest->client.JoinRoom("Replayed"));
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] { return guest->client.InRoom(); }));
    auto object = host->client.CreateObject("PreSyncServer");
    ASSERT_TRUE(object);
    ASSERT_TRUE(host->client.RPC("SendSyncServer", platform::RpcTarget::Others));
    ASSERT_TRUE(host->client.SendStream(*object, Bytes(500, 0x42)));
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] {
        return guest->Heard("rpc:SendSyncServer") && !guest->streams.empty();
    }));
    PumpFor({host.get(), guest.get()}, 100);
    auto captured = tap.Captured();
    ASSERT_GT(captured.size(), 5u);
    auto before = service.Stats();

    for (int i = 0; i < 3; ++i) tap.Replay(captured);
    PumpFor({host.get(), guest.get()}, 300);
    auto during = service.Stats();
    EXPECT_EQ(guest->Count("rpc:SendSyncServer"), 1u);
    EXPECT_EQ(guest->Count("object:PreSyncServer(Clone)"), 1u);
    EXPECT_EQ(during["welcomed"], before["welcomed"]);
    EXPECT_EQ(during["roomsCreated"], before["roomsCreated"]);
    EXPECT_EQ(during["peers"], 2);
    EXPECT_TRUE(host->client.InRoom() && guest->client.InRoom());

    // Gone, its datagrams replayed again: whatever they open is given up.
    host->client.Disconnect();
    ASSERT_TRUE(PumpUntil({guest.get()}, [&] { return guest->Heard("left"); }));
    for (int i = 0; i < 3; ++i) tap.Replay(captured);
    nlohmann::json settled;
    PumpUntil(
        {guest.get()},
        [&] {
            settled = service.Stats();
            return settled["peers"] == 1 && settled["halfOpen"] == 0 && settled["rooms"] == 0;
        },
        8000);
    EXPECT_EQ(settled["peers"], 1);
    EXPECT_EQ(settled["halfOpen"], 0);
    EXPECT_EQ(settled["rooms"], 0);
    EXPECT_TRUE(guest->client.InLobby());
}

}  // namespace
}  // namespace zarvel::testing
