// How rooms and connections end, versions refused, regions chosen and ping measured.
#include <gtest/gtest.h>

#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

using platform::RoomDisconnect;
using Lifecycle = RoomsFixture;

TEST_F(Lifecycle, MasterLeavingEndsTheRoomForTheOtherMember) {
    auto host = Connected("Host");
    auto guest = Connected("Guest");
    Meet(*host, *guest);
    // The game's member-left handler leaves the room; with the room gone there is nothing
    // to send and it must not fail the room a second time.
    bool leaveFromCallback = true;
    guest->onMemberLeft = [&] { leaveFromCallback = guest->client.LeaveRoom(); };
    guest->events.clear();
    ASSERT_TRUE(host->client.LeaveRoom());
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] {
        return host->Heard("left") && guest->Heard("left") && guest->client.InLobby();
    }));
    EXPECT_FALSE(leaveFromCallback);
    EXPECT_FALSE(guest->client.InRoom());
    EXPECT_TRUE(guest->client.Members().empty());
    // member-left, then left, then back in the lobby.
    auto at = [&](const char* e) {
        return std::find(guest->events.begin(), guest->events.end(), e);
    };
    EXPECT_LT(at("member-left:Host"), at("left"));
    EXPECT_LT(at("left"), at("lobby"));
    EXPECT_EQ(guest->Count("left"), 1u);
    // The counters of each relay thread reach the stats file within a stats interval.
    auto stats = service.WaitForStats(
        [](const auto& s) { return s["rooms"] == 0 && s["members"] == 0; });
    EXPECT_EQ(stats["rooms"], 0);
    EXPECT_EQ(stats["members"], 0);
    EXPECT_EQ(stats["outOfState"], 0) << "no stray leave reached the service";
}

// The counterpart of the master leaving: here the room outlives the member, and the host keeps its
// role.
TEST_F(Lifecycle, JoinerLeavingKeepsTheRoomOpenForAnother) {
    auto host = Connected("Host");
    auto guest = Connected("Guest");
    auto next = Connected("Next");
    Meet(*host, *guest, "Stay");
    ASSERT_TRUE(guest->client.LeaveRoom());
    ASSERT_TRUE(PumpUntil({host.get(), guest.get()}, [&] {
        return host->Heard("member-left:Guest") && guest->Heard("left");
    }));
    EXPECT_TRUE(host->client.InRoom());
    EXPECT_TRUE(host->client.IsMasterClient());
    EXPECT_FALSE(host->Heard("left"));
    // A random join names no room, so the name "Stay" is what shows that the newcomer landed in
    // the host's room.
    ASSERT_TRUE(next->client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil({host.get(), next.get()}, [&] { return next->client.InRoom(); }));
    EXPECT_EQ(next->client.CurrentRoom()->name, "Stay");
}

// Each side must notice the silence for itself. The host learns of it through the service while
// the guest's client is not serviced, and the guest learns of it when its own pumping starts
// again.
TEST_F(Lifecycle, ASilentMemberIsNoticedByTimeout) {
    auto host = Connected("Host");
    auto guest = Connected("Guest");
    Meet(*host, *guest);
    // The guest's device stops answering: only the host is serviced.
    ASSERT_TRUE(PumpUntil(
        {host.get()}, [&] { return host->Heard("member-left:Guest"); }, 5000));
    EXPECT_TRUE(host->client.InRoom());
    // Back to life, the guest finds it has been dropped.
    ASSERT_TRUE(PumpUntil(
        {guest.get()}, [&] { return guest->Heard("disconnected"); }, 5000));
    // Lost sets this apart from a refusal, or from a close the guest asked for.
    EXPECT_EQ(guest->disconnectCause, RoomDisconnect::Lost);
    EXPECT_FALSE(guest->client.InRoom());
}

TEST_F(Lifecycle, AServiceThatDiesIsNoticedByTimeout) {
    auto p = Connected("Alone");
    // The process is killed outright and can send no goodbye, so the client has to rely on its own
    // timeout. Player caps that at 1500 ms, which fits in the 5000 ms wait.
    service.Kill();
    ASSERT_TRUE(PumpUntil(
        {p.get()}, [&] { return p->Heard("disconnected"); }, 5000));
    EXPECT_EQ(p->disconnectCause, RoomDisconnect::Lost);
    EXPECT_FALSE(p->client.IsConnected());
}

TEST_F(Lifecycle, StopsCleanlyOnTerm) {
    // Zero needs a normal exit within about two seconds of the signal. Death by the signal itself,
    // or a forced kill after the wait, gives -1.
    EXPECT_EQ(service.Stop(), 0);
}

TEST_F(Lifecycle, AnotherGameVersionIsRefusedWithItsReason) {
    auto old = NewPlayer("Old");
    // True here means that the attempt has begun. The refusal arrives later, as a disconnect event
    // while the client is pumped.
    ASSERT_TRUE(old->client.Connect("v0.9"));
    ASSERT_TRUE(PumpUntil({old.get()}, [&] { return old->Heard("disconnected"); }));
    EXPECT_FALSE(old->Heard("connected"));
    EXPECT_EQ(old->disconnectCause, RoomDisconnect::Refused);
    // The reason has to name both versions, the one the client offered and the one the service
    // accepts.
    EXPECT_NE(old->disconnectReason.find("v0.9"), std::string::npos) << old->disconnectReason;
    EXPECT_NE(old->disconnectReason.find("v1.0"), std::string::npos) << old->disconnectReason;
    EXPECT_EQ(service.WaitForStats([](const auto& s) { return s["refused"] == 1; })["refused"], 1);
    // The same client connects once it speaks the right version.
    ASSERT_TRUE(old->client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({old.get()}, [&] { return old->client.InLobby(); }));
}

// With room for two, One and Two get in and Three is refused. When One leaves, the count drops to
// 1 and Three can take the free place.
TEST(LifecycleLimits, PlayersBeyondAnAddresssCapAreRefusedAsFull) {
    ServiceProcess service({"--max-peers", "2", "--shards", "2"});
    ASSERT_TRUE(service.running());
    // The client holds a pointer to its Player as listener, so each Player must stay at its
    // address while the vector grows.
    std::vector<std::unique_ptr<Player>> players;
    for (const char* name : {"One", "Two", "Three"}) {
        players.push_back(std::make_unique<Player>(service.address(), name));
        // The wait below accepts either outcome, since the same loop body serves the two who get
        // in and the one who is turned away.
        auto* p = players.back().get();
        ASSERT_TRUE(p->client.Connect("v1.0"));
        ASSERT_TRUE(
            PumpUntil({p}, [&] { return p->client.InLobby() || p->Heard("disconnected"); }));
    }
    auto* third = players[2].get();
    EXPECT_TRUE(players[0]->client.InLobby());
    EXPECT_TRUE(players[1]->client.InLobby());
    EXPECT_EQ(third->disconnectCause, RoomDisconnect::Refused);
    EXPECT_NE(third->disconnectReason.find("full"), std::string::npos) << third->disconnectReason;
    // A place that frees is taken again.
    players[0]->client.Disconnect();
    // The service handles the departure in its own time. Connecting before it has counted down to
    // 1 could meet a full service again.
    EXPECT_TRUE(service.WaitForStats([](const auto& s) { return s["peers"] == 1; })["peers"] == 1);
    ASSERT_TRUE(third->client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({third}, [&] { return third->client.InLobby(); }));
}

TEST(LifecycleLimits, AServiceWillNotShareAPortAnotherHolds) {
    ServiceProcess first;
    ASSERT_TRUE(first.running());
    // The port is held by a service of ours, whose sockets allow sharing among themselves.
    std::string command = std::string(ZARVEL_ROOMS_BIN) + " --listen " + first.address() + " 2>&1";
    // Error output is joined to the pipe, so the message is caught on either stream. The read loop
    // lasts until the output closes, so the second service has to give up by itself for the test
    // to go on.
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, out)) text += buffer;
    int status = pclose(out);
    // This is a wait status rather than a plain exit code, but it is zero just for a normal exit
    // with code 0.
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("cannot listen on " + first.address()), std::string::npos) << text;
    // The first service still has its players to itself.
    Player p(first.address(), "Solo");
    ASSERT_TRUE(p.client.Connect("v1.0"));
    EXPECT_TRUE(PumpUntil({&p}, [&] { return p.client.InLobby(); }));
}

TEST_F(Lifecycle, AnEmptyPlayerNameIsRefused) {
    auto nameless = NewPlayer("\x01\x02");  // control characters only: nothing is left
    // Connect still accepts the name; the refusal shows up as an event during pumping.
    ASSERT_TRUE(nameless->client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil({nameless.get()}, [&] { return nameless->Heard("disconnected"); }));
    EXPECT_EQ(nameless->disconnectCause, RoomDisconnect::Refused);
}

TEST_F(Lifecycle, DisconnectIsHeardOnceAndLeavesTheRoom) {
    auto host = Connected("Host");
    auto guest = Connected("Guest");
    Meet(*host, *guest);
    guest->client.Disconnect();
    // No pumping happens in between, so Disconnect must call the listener before it returns.
    // Closed is also the field's starting value, and it is the count below that shows the callback
    // ran.
    EXPECT_EQ(guest->disconnectCause, RoomDisconnect::Closed);
    EXPECT_EQ(guest->Count("disconnected"), 1u);
    // Disconnecting a client that is already closed must not report a second time.
    guest->client.Disconnect();
    EXPECT_EQ(guest->Count("disconnected"), 1u);
    // Only the host is pumped, so the guest's departure must get through with no further servicing
    // of the guest.
    EXPECT_TRUE(PumpUntil({host.get()}, [&] { return host->Heard("member-left:Guest"); }));
}

TEST_F(Lifecycle, TheRegionThatAnswersIsChosenAndRemembered) {
    ServiceProcess other;
    ASSERT_TRUE(other.running());
    // Starting a service and stopping it yields a well-formed address where nothing listens.
    std::string dead = other.address();
    other.Stop();  // nothing answers there any more

    platform::RoomClientSettings settings;
    // The dead region comes first, so a client that simply took the first entry would not reach
    // the lobby.
    settings.regions = {dead, service.address()};
    settings.regionProbeMs = 2500;  // the dead region keeps the probe waiting until it times out
    auto p = NewPlayer("Traveller", settings);
    ASSERT_TRUE(p->client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil(
        {p.get()}, [&] { return p->client.InLobby(); }, 5000));
    EXPECT_EQ(p->client.BestRegion(), service.address());
    EXPECT_GE(p->client.Ping(), 0);

    p->client.Disconnect();
    // The wait of 1000 ms is shorter than the 2500 ms probe, so a client that probed again and
    // waited for the dead region would miss it.
    ASSERT_TRUE(p->client.Connect("v1.0"));  // straight to the remembered region
    ASSERT_TRUE(PumpUntil(
        {p.get()}, [&] { return p->client.InLobby(); }, 1000))
        << "a remembered region needs no probing";
    // Disconnecting alone keeps the remembered region, as the reconnect above shows; forgetting it
    // is a separate step.
    p->client.Disconnect();
    p->client.ForgetBestRegion();
    EXPECT_TRUE(p->client.BestRegion().empty());
}

TEST_F(Lifecycle, NoRegionAnsweringIsAConnectFailure) {
    ServiceProcess other;
    ASSERT_TRUE(other.running());
    std::string dead = other.address();
    other.Stop();
    platform::RoomClientSettings settings;
    // The list is not empty, so Player does not add the running service's address. The probe time
    // is left at its default and becomes 400 ms.
    settings.regions = {dead};
    auto p = NewPlayer("Lost", settings);
    ASSERT_TRUE(p->client.Connect("v1.0"));
    ASSERT_TRUE(PumpUntil(
        {p.get()}, [&] { return p->Heard("disconnected"); }, 5000));
    // ConnectFailed, not Lost, because no connection was ever made.
    EXPECT_EQ(p->disconnectCause, RoomDisconnect::ConnectFailed);
    platform::RoomClientSettings badSettings;
    // An address without a port is turned down by Connect itself, whereas the dead but well-formed
    // one above failed later, through an event.
    badSettings.regions = {"no-port-here"};
    auto bad = NewPlayer("Bad", badSettings);
    EXPECT_FALSE(bad->client.Connect("v1.0"));
}

TEST_F(Lifecycle, PingIsMeasured) {
    auto p = Connected("Pinger");
    // A negative ping means no measurement yet. Player caps the ping interval at 100 ms, so a
    // reading is due within the wait.
    ASSERT_TRUE(PumpUntil(
        {p.get()}, [&] { return p->client.Ping() >= 0; }, 2000));
    EXPECT_LT(p->client.Ping(), 100) << "loopback";
}

}  // namespace
}  // namespace zarvel::testing
