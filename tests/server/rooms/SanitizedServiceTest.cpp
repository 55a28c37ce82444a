// The service built with the undefined-behaviour sanitizer, which ends it at the first
// finding: its datagram paths (pongs and frames written straight to the socket, ENet's,
// datagrams dropped unread) run through, and it still stops cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "server/rooms/RawPeer.h"
#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

namespace wire = platform::rooms;
namespace msg = wire::msg;

TEST(SanitizedService, PongsFramesAndStrayDatagramsRunFreeOfUndefinedBehaviour) {
    ServiceOptions options;
    options.binary = ZARVEL_ROOMS_UBSAN_BIN;
    ServiceProcess service({"--shards", "1"}, options);
    ASSERT_TRUE(service.running());
    RawPeer raw(service.address());
    ASSERT_TRUE(raw.connected());
    // A ping before hello and after: each pong leaves as a datagram of the service's own
    // making, with nothing ahead of its message.
    raw.Send(msg::Ping{1});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Pong));
    raw.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Raw"});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Welcome));
    raw.Send(msg::Ping{2});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Pong));

    auto host = std::make_unique<Player>(service.address(), "Host");
    auto guest = std::make_unique<Player>(service.address(), "Guest");
    for (Player* p : {host.get(), guest.get()}) {
        ASSERT_TRUE(p->client.Connect("v1.0"));
        ASSERT_TRUE(PumpUntil({p}, [&] { return p->client.InLobby(); }));
    }
    ASSERT_TRUE(host->client.CreateRoom("Clean"));
    ASSERT_TRUE(PumpUntil({host.get()}, [&] { return host->client.InRoom(); }));
    ASSERT_TRUE(guest->client.JoinRoom("Clean"));
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] { return guest->client.InRoom(); }));
    auto object = host->client.CreateObject("PreSyncServer");
    ASSERT_TRUE(object);
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()},
                          [&] { return guest->Heard("object:PreSyncServer(Clone)"); }));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(host->client.SendStream(*object, std::vector<uint8_t>(700, uint8_t(i))));
        PumpFor({host.get(), guest.get()}, 30);
    }
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] { return guest->streams.size() >= 3; }));
    // Datagrams that are nobody's, and one from the peer's slot with no command in it.
    raw.SendDatagram({});
    raw.SendDatagram({0x00});
    auto header = raw.DisconnectDatagram(false, false);
    header.resize(2);
    raw.SendDatagram(header);
    raw.Send(msg::Ping{3});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Pong));

    // Random commands behind a header of the guest's own slot and session, from its own
    // address as the service knows it: ENet's parser and the service's own checks take them
    // (the peer itself may well be disconnected by one of them).
    RawPeer victim(service.address());
    ASSERT_TRUE(victim.connected());
    victim.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Victim"});
    ASSERT_TRUE(victim.WaitFor(wire::MessageCode::Welcome));
    auto own = victim.DisconnectDatagram(false, true);  // its header, with a sent time
    std::mt19937 random(11);
    for (int i = 0; i < 3000 && !victim.disconnected(); ++i) {
        std::vector<uint8_t> d(own.begin(), own.begin() + 4);
        d.resize(5 + random() % 120);  // the header and at least a command byte
        for (size_t k = 4; k < d.size(); ++k) d[k] = uint8_t(random());
        // Mostly commands ENet knows, on the channels the service has.
        d[4] = uint8_t(1 + random() % 12) | (d[4] & 0xC0);
        if (d.size() > 5) d[5] = uint8_t(random() % 3);
        victim.SendDatagram(d);
        if (i % 100 == 0) victim.Pump(1);
    }
    raw.Send(msg::Ping{4});
    ASSERT_TRUE(raw.WaitFor(wire::MessageCode::Pong, 3000));
    Player late(service.address(), "Late");
    ASSERT_TRUE(late.client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({&late}, [&] { return late.client.InLobby(); }));
    EXPECT_EQ(service.Stop(), 0) << "the sanitizer ended the service";
}

// Rooms whose members are on different relay threads: frames, room messages and rooms that
// end cross between the threads' mailboxes, and the threads stop cleanly.
TEST(SanitizedService, RoomsAcrossRelayThreadsRunFreeOfUndefinedBehaviour) {
    ServiceOptions options;
    options.binary = ZARVEL_ROOMS_UBSAN_BIN;
    ServiceProcess service({"--threads", "3"}, options);
    ASSERT_TRUE(service.running());
    constexpr int kPairs = 8;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<Player*> all;
    for (int i = 0; i < 2 * kPairs; ++i) {
        std::string name = "P";
        name += std::to_string(i);
        players.push_back(std::make_unique<Player>(service.address(), name));
        all.push_back(players.back().get());
        ASSERT_TRUE(all.back()->client.Connect("v1.0"));
    }
    auto everyone = [&](auto check) {
        return PumpUntil(all, [&] { return std::all_of(all.begin(), all.end(), check); }, 10000);
    };
    ASSERT_TRUE(everyone([](Player* p) { return p->client.InLobby(); }));
    for (int i = 0; i < kPairs; ++i) ASSERT_TRUE(all[size_t(2 * i)]->client.CreateRoom(""));
    for (int i = 0; i < kPairs; ++i) {
        Player& host = *all[size_t(2 * i)];
        ASSERT_TRUE(PumpUntil(all, [&] { return host.client.InRoom(); }));
        ASSERT_TRUE(all[size_t(2 * i + 1)]->client.JoinRoom(host.client.CurrentRoom()->name));
    }
    ASSERT_TRUE(everyone([](Player* p) { return p->client.Members().size() == 2; }));
    std::vector<std::optional<uint32_t>> objects;
    for (Player* p : all) objects.push_back(p->client.CreateObject("Runner"));
    ASSERT_TRUE(everyone([](Player* p) { return p->Heard("object:Runner(Clone)"); }));
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < all.size(); ++i)
            ASSERT_TRUE(all[i]->client.SendStream(*objects[i], std::vector<uint8_t>(500, 7)));
        PumpFor(all, 110);
    }
    for (Player* p : all) ASSERT_TRUE(p->client.RPC("Lap", platform::RpcTarget::Others));
    ASSERT_TRUE(everyone([](Player* p) { return !p->calls.empty() && !p->streams.empty(); }));
    for (int i = 0; i < kPairs; ++i) ASSERT_TRUE(all[size_t(2 * i)]->client.LeaveRoom());
    ASSERT_TRUE(everyone([](Player* p) { return p->client.InLobby(); }));
    EXPECT_EQ(service.Stop(), 0) << "the sanitizer ended the service";
}

}  // namespace
}  // namespace zarvel::testing
