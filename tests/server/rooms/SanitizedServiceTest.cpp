// The service built with the undefined-behaviour sanitizer, which ends it at the first
// finding: its datagram paths (pongs and frames written straight to the socket, ENet's,
// datagrams dropped unread) run through, and it still stops cleanly.
#include <gtest/gtest.h>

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
    EXPECT_EQ(service.Stop(), 0) << "the sanitizer ended the service";
}

}  // namespace
}  // namespace zarvel::testing
