// Three instances of the room service on one directory in a throwaway PostgreSQL cluster:
// players reaching different instances meet in the quick match and through the lobby, and
// an instance that dies drops out of the directory while its players hear that their room
// is gone.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DirectoryStore.h"
#include "PostgresCluster.h"
#include "server/rooms/Player.h"
#include "server/rooms/RawPeer.h"
#include "server/rooms/ServiceProcess.h"

namespace zarvel::testing {
namespace {

namespace wire = platform::rooms;
namespace msg = wire::msg;
using platform::RoomValue;
using platform::RpcTarget;

// Generous: the machine may be busy with other builds.
constexpr int kWaitMs = 15000;

std::vector<std::string> Names(const std::vector<platform::RoomInfo>& rooms) {
    std::vector<std::string> names;
    for (const auto& r : rooms) names.push_back(r.name);
    return names;
}

class SharedDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto* cluster = score::test::PostgresCluster::Shared(&error);
        ASSERT_NE(cluster, nullptr) << error;
        url = cluster->CreateDatabase();
        db = PQconnectdb(url.c_str());
        ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
        // Started at the same moment on a directory that has no tables yet, as a fleet
        // starts: a heartbeat three times a second, an instance gone after 4 s without one.
        // Each is started by a thread of its own that lives as long as the test: a service
        // goes with the thread that started it.
        std::vector<std::future<ServiceProcess*>> starting;
        for (int i = 0; i < 3; ++i) {
            std::promise<ServiceProcess*> started;
            starting.push_back(started.get_future());
            keepers.emplace_back([this, started = std::move(started)]() mutable {
                ServiceProcess service(
                    {"--directory", url, "--heartbeat-ms", "300", "--heartbeat-expiry-ms", "4000"});
                started.set_value(&service);
                released.wait();
            });
        }
        for (auto& s : starting) instances.push_back(s.get());
        for (size_t i = 0; i < instances.size(); ++i)
            ASSERT_TRUE(instances[i]->running()) << "instance " << i << " did not start";
    }
    void TearDown() override {
        release.set_value();
        for (auto& keeper : keepers) keeper.join();
        PQfinish(db);
    }

    // Connected to that instance and in its lobby.
    std::unique_ptr<Player> Connected(int instance, const std::string& name) {
        auto p = std::make_unique<Player>(instances[size_t(instance)]->address(), name);
        EXPECT_TRUE(p->client.Connect("v1.0"));
        EXPECT_TRUE(PumpUntil(
            {p.get()}, [&] { return p->client.InLobby(); }, kWaitMs))
            << name;
        return p;
    }

    // One number the directory answers, or -1.
    long Number(const char* sql, const std::string& param = {}) {
        const char* values[] = {param.c_str()};
        PGresult* r =
            PQexecParams(db, sql, param.empty() ? 0 : 1, nullptr, values, nullptr, nullptr, 0);
        long n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                     ? std::stol(PQgetvalue(r, 0, 0))
                     : -1;
        PQclear(r);
        return n;
    }
    long InstancesAt(const std::string& address) {
        return Number("SELECT count(*) FROM room_instances WHERE address = $1", address);
    }
    long RoomsAt(const std::string& address) {
        return Number(
            "SELECT count(*) FROM room_directory r JOIN room_instances i ON i.id = r.instance "
            "WHERE i.address = $1",
            address);
    }
    long RoomsNamed(const std::string& name) {
        return Number("SELECT count(*) FROM room_directory WHERE name = $1", name);
    }

    std::string url;
    PGconn* db = nullptr;
    std::vector<ServiceProcess*> instances;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> keepers;
};

TEST_F(SharedDirectory, PlayersOnDifferentInstancesMeetInTheQuickMatch) {
    for (auto& instance : instances) EXPECT_EQ(InstancesAt(instance->address()), 1);

    auto ada = Connected(0, "Ada");
    ASSERT_TRUE(ada->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get()}, [&] { return ada->client.InRoom(); }, kWaitMs));
    EXPECT_TRUE(ada->Heard("created"));
    const std::string room = ada->client.CurrentRoom()->name;
    EXPECT_EQ(RoomsAt(instances[0]->address()), 1);

    // Ben asks instance 1, which has no room waiting: he is sent to Ada's seat on instance 0
    // and the game hears only that it joined.
    auto ben = Connected(1, "Ben");
    ASSERT_TRUE(ben->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get(), ben.get()},
        [&] { return ben->client.InRoom() && ada->client.Members().size() == 2; }, kWaitMs));
    EXPECT_EQ(ben->client.CurrentRoom()->name, room);
    EXPECT_FALSE(ben->Heard("created"));
    EXPECT_FALSE(ben->Heard("disconnected")) << "the move to the room's instance is no loss";
    EXPECT_TRUE(ben->client.IsConnected());
    EXPECT_TRUE(ada->client.IsMasterClient());
    EXPECT_FALSE(ben->client.IsMasterClient());
    ASSERT_EQ(ben->client.Members().size(), 2u);
    EXPECT_EQ(ben->client.Members()[0].name, "Ada");
    EXPECT_EQ(ben->client.Members()[1].name, "Ben");
    // Both members are on one instance: calls and frames go straight through the room.
    ASSERT_TRUE(ben->client.RPC("AskJoinRoom", RpcTarget::Master, {RoomValue("Ben")}));
    auto object = ada->client.CreateObject("PreSyncServer");
    ASSERT_TRUE(object);
    ASSERT_TRUE(PumpUntil(
        {ada.get(), ben.get()},
        [&] {
            ada->client.SendStream(*object, RoomValue::Bytes{0xFF, 0xD8});
            return ada->Heard("rpc:AskJoinRoom") && !ben->streams.empty();
        },
        kWaitMs));
    EXPECT_EQ(
        instances[1]
            ->WaitForStats([](const auto& s) { return s.value("redirected", 0) > 0; }, kWaitMs)
            .value("redirected", 0),
        1);
    auto host = instances[0]->WaitForStats([](const auto& s) { return s.value("members", 0) == 2; },
                                           kWaitMs);
    EXPECT_EQ(host.value("members", 0), 2) << host;
    EXPECT_EQ(host.value("largestRoom", 0), 2) << host;
    EXPECT_EQ(host.value("rooms", 0), 1) << host;

    // Two searchers asking instances 1 and 2 in the same instant (both requests on the wire
    // before either hears back) meet in one new room: the full room is nobody's pick, and
    // neither makes a room of its own beside the other's.
    auto cai = Connected(1, "Cai");
    auto dee = Connected(2, "Dee");
    ASSERT_TRUE(cai->client.JoinOrCreateRoom());
    ASSERT_TRUE(dee->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get(), ben.get(), cai.get(), dee.get()},
        [&] {
            return cai->client.InRoom() && dee->client.InRoom() &&
                   cai->client.Members().size() == 2 && dee->client.Members().size() == 2;
        },
        kWaitMs));
    EXPECT_EQ(cai->client.CurrentRoom()->name, dee->client.CurrentRoom()->name);
    EXPECT_NE(cai->client.CurrentRoom()->name, room);
    EXPECT_NE(cai->Heard("created"), dee->Heard("created")) << "exactly one made the room";
    EXPECT_EQ(ada->client.Members().size(), 2u);
    // One room on each of two instances; none left waiting.
    EXPECT_EQ(RoomsAt(instances[0]->address()) + RoomsAt(instances[1]->address()) +
                  RoomsAt(instances[2]->address()),
              2);
}

// Twelve rooms wait, four on each instance, and twelve players ask the three instances for a
// random room at once: every seat is handed out exactly once. A seat two instances both
// handed out would leave one of its two players without a room while others stay free.
TEST_F(SharedDirectory, PlayersRacingForSeatsOnEveryInstanceTakeEachSeatOnce) {
    constexpr int kHosts = 12, kSeekers = 12;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<Player*> all;
    for (int i = 0; i < kHosts + kSeekers; ++i) {
        std::string name = "P";
        name += std::to_string(i);
        players.push_back(std::make_unique<Player>(instances[size_t(i % 3)]->address(), name));
        all.push_back(players.back().get());
        ASSERT_TRUE(all.back()->client.Connect("v1.0"));
    }
    auto every = [&](auto first, auto last, auto check) {
        return std::all_of(first, last, [&](Player* p) { return check(*p); });
    };
    ASSERT_TRUE(PumpUntil(
        all,
        [&] { return every(all.begin(), all.end(), [](Player& p) { return p.client.InLobby(); }); },
        kWaitMs));
    for (int i = 0; i < kHosts; ++i) ASSERT_TRUE(all[size_t(i)]->client.CreateRoom(""));
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return every(all.begin(), all.begin() + kHosts,
                         [](Player& p) { return p.client.InRoom(); });
        },
        kWaitMs));
    for (int i = kHosts; i < kHosts + kSeekers; ++i)
        ASSERT_TRUE(all[size_t(i)]->client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return every(all.begin() + kHosts, all.end(),
                         [](Player& p) { return p.client.InRoom() || p.Heard("random-failed"); });
        },
        kWaitMs));
    PumpFor(all, 300);  // late member events
    int seated = 0;
    for (int i = kHosts; i < kHosts + kSeekers; ++i) seated += all[size_t(i)]->client.InRoom();
    EXPECT_EQ(seated, kHosts);
    for (int i = 0; i < kHosts; ++i)
        EXPECT_EQ(all[size_t(i)]->client.Members().size(), 2u)
            << all[size_t(i)]->client.CurrentRoom()->name;
    for (Player* p : all) EXPECT_LE(p->client.Members().size(), 2u);
}

TEST_F(SharedDirectory, TheLobbyListsEveryInstancesRoomsAndJoinsThemByName) {
    const std::vector<std::string> names = {"Harbour", "Canal", "Dock"};
    std::vector<std::unique_ptr<Player>> hosts, watchers;
    std::vector<Player*> everyone;
    for (int i = 0; i < 3; ++i) {
        hosts.push_back(Connected(i, "Host" + std::to_string(i)));
        watchers.push_back(Connected(i, "Watch" + std::to_string(i)));
        everyone.push_back(hosts.back().get());
        everyone.push_back(watchers.back().get());
    }
    for (int i = 0; i < 3; ++i) {
        Player& host = *hosts[size_t(i)];
        ASSERT_TRUE(host.client.CreateRoom(names[size_t(i)]));
        ASSERT_TRUE(PumpUntil(
            everyone, [&] { return host.client.InRoom(); }, kWaitMs));
    }
    // Every instance's lobby lists the three rooms, oldest first, with their seats.
    ASSERT_TRUE(PumpUntil(
        everyone,
        [&] {
            for (auto& w : watchers)
                if (Names(w->client.RoomList()) != names) return false;
            return true;
        },
        kWaitMs))
        << "lists: " << ::testing::PrintToString(Names(watchers[0]->client.RoomList())) << " "
        << ::testing::PrintToString(Names(watchers[1]->client.RoomList())) << " "
        << ::testing::PrintToString(Names(watchers[2]->client.RoomList()));
    for (auto& w : watchers)
        for (const auto& r : w->client.RoomList()) {
            EXPECT_EQ(r.memberCount, 1) << r.name;
            EXPECT_EQ(r.maxMembers, 2) << r.name;
        }

    // A name is one room's on every instance.
    auto asker = Connected(2, "Asker");
    everyone.push_back(asker.get());
    ASSERT_TRUE(asker->client.CreateRoom("Harbour"));
    EXPECT_TRUE(PumpUntil(
        everyone, [&] { return asker->Heard("create-failed:Room name already exists"); }, kWaitMs));
    EXPECT_EQ(RoomsNamed("Harbour"), 1);

    // A row of instance 2's list, joined from there, is a seat on instance 0.
    auto gus = Connected(2, "Gus");
    everyone.push_back(gus.get());
    ASSERT_TRUE(gus->client.JoinRoom("Harbour"));
    ASSERT_TRUE(PumpUntil(
        everyone, [&] { return gus->client.InRoom() && hosts[0]->Heard("member-joined:Gus"); },
        kWaitMs));
    EXPECT_EQ(gus->client.CurrentRoom()->name, "Harbour");
    EXPECT_EQ(gus->client.Members()[0].name, "Host0");
    // Full, it leaves every list.
    const std::vector<std::string> open = {"Canal", "Dock"};
    EXPECT_TRUE(PumpUntil(
        everyone,
        [&] {
            for (auto& w : watchers)
                if (Names(w->client.RoomList()) != open) return false;
            return true;
        },
        kWaitMs));
    // A seat taken elsewhere is not handed out again.
    auto late = Connected(1, "Late");
    everyone.push_back(late.get());
    ASSERT_TRUE(late->client.JoinRoom("Harbour"));
    EXPECT_TRUE(PumpUntil(
        everyone, [&] { return late->Heard("join-failed:The room is full"); }, kWaitMs));

    // A client sent to another instance for a seat is let go by this one: asking again, it
    // holds no second seat.
    RawPeer greedy(instances[0]->address());
    ASSERT_TRUE(greedy.connected());
    greedy.Send(msg::Hello{wire::kProtocolVersion, "v1.0", "Greedy"});
    ASSERT_TRUE(greedy.WaitFor(wire::MessageCode::Welcome, kWaitMs));
    greedy.Send(msg::JoinOrCreateRoom{});
    greedy.Send(msg::JoinOrCreateRoom{});
    auto sent = greedy.WaitFor(wire::MessageCode::Redirect, kWaitMs);
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::get<msg::Redirect>(*sent).name, "Canal");
    EXPECT_EQ(std::get<msg::Redirect>(*sent).address, instances[1]->address());
    for (int i = 0; i < kWaitMs / 10 && !greedy.disconnected(); ++i) greedy.Pump(10);
    EXPECT_TRUE(greedy.disconnected());
    EXPECT_FALSE(greedy.WaitFor(wire::MessageCode::Redirect, 0));
    EXPECT_EQ(Number("SELECT count(*) FROM room_directory WHERE claim IS NOT NULL"), 1);

    // A client of the older protocol cannot follow a redirect: it sees the rooms of its own
    // instance only (instance 0 has none open now) and its quick match is served there,
    // with a room of its own, though Canal and Dock wait elsewhere.
    RawPeer old(instances[0]->address());
    ASSERT_TRUE(old.connected());
    old.Send(msg::Hello{2, "v1.0", "Old"});
    ASSERT_TRUE(old.WaitFor(wire::MessageCode::Welcome, kWaitMs));
    old.Send(msg::JoinLobby{});
    auto list = old.WaitFor(wire::MessageCode::RoomList, kWaitMs);
    ASSERT_TRUE(list);
    EXPECT_TRUE(std::get<msg::RoomList>(*list).rooms.empty());
    old.Send(msg::JoinOrCreateRoom{});
    auto joined = old.WaitFor(wire::MessageCode::RoomJoined, kWaitMs);
    ASSERT_TRUE(joined) << "the old client was not seated on its own instance";
    EXPECT_TRUE(std::get<msg::RoomJoined>(*joined).created);
    EXPECT_EQ(RoomsAt(instances[0]->address()), 2);
}

TEST_F(SharedDirectory, AKilledInstanceDropsOutAndItsPlayersHearTheirRoomIsGone) {
    const std::string doomed = instances[1]->address();
    // Ada waits on instance 1; Ben, asking instance 0, is sent to her: both race there.
    auto ada = Connected(1, "Ada");
    ASSERT_TRUE(ada->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get()}, [&] { return ada->client.InRoom(); }, kWaitMs));
    auto ben = Connected(0, "Ben");
    ASSERT_TRUE(ben->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get(), ben.get()},
        [&] { return ben->client.InRoom() && ada->client.Members().size() == 2; }, kWaitMs));
    auto object = ada->client.CreateObject("PreSyncServer");
    ASSERT_TRUE(object);
    ASSERT_TRUE(PumpUntil(
        {ada.get(), ben.get()},
        [&] {
            ada->client.SendStream(*object, RoomValue::Bytes{0xFF, 0xD8});
            return !ben->streams.empty();
        },
        kWaitMs));
    // A lobby room of instance 1 waits too, and instance 0's lobby shows it.
    auto lone = Connected(1, "Lone");
    ASSERT_TRUE(lone->client.CreateRoom("Lonely"));
    auto watcher = Connected(0, "Watcher");
    std::vector<Player*> all = {ada.get(), ben.get(), lone.get(), watcher.get()};
    ASSERT_TRUE(PumpUntil(
        all,
        [&] { return Names(watcher->client.RoomList()) == std::vector<std::string>{"Lonely"}; },
        kWaitMs));
    EXPECT_EQ(RoomsAt(doomed), 2);

    instances[1]->Kill();
    // Its players: the connection to the room's instance is lost, room and all.
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return ada->Heard("disconnected") && ben->Heard("disconnected") &&
                   lone->Heard("disconnected");
        },
        kWaitMs));
    for (Player* p : {ada.get(), ben.get(), lone.get()}) {
        EXPECT_EQ(p->disconnectCause, platform::RoomDisconnect::Lost) << p->disconnectReason;
        EXPECT_FALSE(p->client.InRoom());
    }
    // The instance drops out of the directory once its heartbeat is overdue, and its rooms
    // with it: the other lobbies no longer list them, and no quick match is sent there.
    ASSERT_TRUE(PumpUntil(
        all, [&] { return InstancesAt(doomed) == 0; }, kWaitMs))
        << "the killed instance is still in the directory";
    EXPECT_EQ(RoomsAt(doomed), 0);
    EXPECT_EQ(RoomsNamed("Lonely"), 0);
    EXPECT_TRUE(PumpUntil(
        all, [&] { return watcher->client.RoomList().empty(); }, kWaitMs));
    auto cai = Connected(0, "Cai");
    ASSERT_TRUE(cai->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {cai.get()}, [&] { return cai->client.InRoom(); }, kWaitMs));
    EXPECT_TRUE(cai->Heard("created"));

    // An instance that stops cleanly leaves the directory at once, its rooms with it.
    const std::string leaving = instances[2]->address();
    auto dee = Connected(2, "Dee");
    ASSERT_TRUE(dee->client.CreateRoom("Leaving"));
    ASSERT_TRUE(PumpUntil(
        {dee.get()}, [&] { return dee->client.InRoom(); }, kWaitMs));
    EXPECT_EQ(RoomsNamed("Leaving"), 1);
    EXPECT_EQ(instances[2]->Stop(), 0);
    EXPECT_EQ(InstancesAt(leaving), 0);
    EXPECT_EQ(RoomsNamed("Leaving"), 0);
    EXPECT_EQ(InstancesAt(instances[0]->address()), 1);
}

// An instance only late with its heartbeat (stalled, or cut off from the directory for a
// while) is counted gone by the others and its rooms taken out; at its next heartbeat it is
// back, and so are its rooms: its waiting player is found again.
TEST_F(SharedDirectory, AnInstanceCountedGoneWhileAliveComesBackWithItsRooms) {
    auto ada = Connected(1, "Ada");
    ASSERT_TRUE(ada->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get()}, [&] { return ada->client.InRoom(); }, kWaitMs));
    const std::string late = instances[1]->address();
    ASSERT_EQ(RoomsAt(late), 1);
    // What the others do to an instance whose heartbeat is overdue.
    ASSERT_EQ(Number("DELETE FROM room_instances WHERE address = $1 RETURNING 1", late), 1);
    ASSERT_EQ(RoomsAt(late), 0);
    ASSERT_TRUE(PumpUntil(
        {ada.get()}, [&] { return InstancesAt(late) == 1 && RoomsAt(late) == 1; }, kWaitMs))
        << "the instance did not come back with its room";
    auto ben = Connected(0, "Ben");
    ASSERT_TRUE(ben->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil(
        {ada.get(), ben.get()},
        [&] { return ben->client.InRoom() && ada->client.Members().size() == 2; }, kWaitMs));
    EXPECT_EQ(ben->client.CurrentRoom()->name, ada->client.CurrentRoom()->name);
}

// The address other instances send players to is the one given, and only a host:port is
// taken.
TEST_F(SharedDirectory, AnInstanceRegistersThePublicAddressItIsGiven) {
    struct Case {
        const char* address;
        bool starts;
    };
    const Case cases[] = {{"127.0.0.9:8781", true},
                          {"nonsense", false},
                          {"127.0.0.9:0", false},
                          {"127.0.0.9:99999", false}};
    for (const auto& c : cases) {
        ServiceProcess service({"--directory", url, "--public-address", c.address});
        EXPECT_EQ(service.running(), c.starts) << c.address;
        EXPECT_EQ(InstancesAt(c.address), c.starts ? 1 : 0) << c.address;
    }
    EXPECT_EQ(InstancesAt("127.0.0.9:8781"), 0) << "a stopped instance leaves";
}

// The directory's connection string is shown (in the log, in an error) without its
// password, whatever form it is written in.
TEST(RoomDirectoryAddress, ThePasswordIsNeverShown) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://rooms:Sesame42@127.0.0.1:5433/zarvel",
         "user=rooms dbname=zarvel host=127.0.0.1 port=5433"},
        {"postgresql://rooms@127.0.0.1/zarvel?password=Sesame42",
         "user=rooms dbname=zarvel host=127.0.0.1"},
        {"host=127.0.0.1 port=5433 dbname=zarvel user=rooms password=Sesame42",
         "user=rooms dbname=zarvel host=127.0.0.1 port=5433"},
        {"postgresql://rooms:Sesame42@[::1", "(a connection string that does not parse)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roomservice::DirectoryStore::Redacted(c.url), c.shown) << c.url;

    // A directory out of reach ends the start with a reason, and the password is not in it.
    const std::string out = ::testing::TempDir() + "rooms-directory-refused.txt";
    const std::string command = std::string(ZARVEL_ROOMS_BIN) +
                                " --listen 127.0.0.1:0 --directory "
                                "'postgresql://rooms:Sesame42@127.0.0.1:1/zarvel' > '" +
                                out + "' 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("cannot reach the room directory at user=rooms dbname=zarvel"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Sesame42"), std::string::npos) << said;
    std::remove(out.c_str());
}

}  // namespace
}  // namespace zarvel::testing
