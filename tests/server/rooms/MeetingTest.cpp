// Players meet: by random join, by name, through the lobby's list; admission stays with the
// service when many race for the same seats.
#include <gtest/gtest.h>

#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

using Meeting = RoomsFixture;

TEST_F(Meeting, RandomJoinFindsNoRoomThenTheSecondPlayerJoinsTheFirst) {
    auto a = Connected("Play12");
    auto b = Connected("Play873");
    ASSERT_TRUE(a->client.JoinRandomRoom());
    // Requests are answered later through events, so the test pumps the client until the answer
    // has arrived. No room exists yet, which leaves a refusal as the only possible answer.
    ASSERT_TRUE(PumpUntil({a.get()}, [&] { return a->Heard("random-failed"); }));
    // As the quick match does: no room, so create one without a name.
    ASSERT_TRUE(a->client.CreateRoom(""));
    ASSERT_TRUE(PumpUntil({a.get()}, [&] { return a->client.InRoom(); }));
    EXPECT_TRUE(a->Heard("created"));
    EXPECT_TRUE(a->client.IsMasterClient());
    // Being in a room and being in the lobby exclude each other.
    EXPECT_FALSE(a->client.InLobby());
    std::string roomName = a->client.CurrentRoom()->name;
    EXPECT_FALSE(roomName.empty());

    ASSERT_TRUE(b->client.JoinRandomRoom());
    // Both clients are pumped because the condition needs news on both sides: the second player's
    // own entry and the first player's notice of it.
    ASSERT_TRUE(PumpUntil({a.get(), b.get()},
                          [&] { return b->client.InRoom() && a->Heard("member-joined:Play873"); }));
    EXPECT_FALSE(b->Heard("created"));
    EXPECT_TRUE(b->Heard("joined"));
    EXPECT_FALSE(b->client.IsMasterClient());
    EXPECT_EQ(b->client.CurrentRoom()->name, roomName);
    EXPECT_EQ(b->client.CurrentRoom()->memberCount, 2);
    EXPECT_EQ(b->client.CurrentRoom()->maxMembers, 2);
    // Both sides must agree on the order of members, with the creator first and as master.
    for (Player* p : {a.get(), b.get()}) {
        ASSERT_EQ(p->client.Members().size(), 2u);
        EXPECT_EQ(p->client.Members()[0].name, "Play12");
        EXPECT_TRUE(p->client.Members()[0].isMaster);
        EXPECT_EQ(p->client.Members()[1].name, "Play873");
    }
    // The creator hears created before joined, as the room dialog expects.
    auto created = std::find(a->events.begin(), a->events.end(), "created");
    auto joined = std::find(a->events.begin(), a->events.end(), "joined");
    // Both iterators point into the same vector, so the smaller one is the earlier event. A
    // missing "created" would be the end iterator and fail here.
    EXPECT_LT(created, joined);
}

// The quick match's request: two searchers asking in the same instant (both requests on
// the wire before either hears back) meet in one room, the first as its creator; a third
// finds no free seat and waits in a room of its own.
TEST_F(Meeting, JoinOrCreateAtTheSameMomentPutsBothSearchersInOneRoom) {
    auto a = Connected("Play12");
    auto b = Connected("Play873");
    ASSERT_TRUE(a->client.JoinOrCreateRoom());
    ASSERT_TRUE(b->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil({a.get(), b.get()}, [&] {
        return a->client.InRoom() && b->client.InRoom() && a->client.Members().size() == 2 &&
               b->client.Members().size() == 2;
    }));
    EXPECT_EQ(a->client.CurrentRoom()->name, b->client.CurrentRoom()->name);
    EXPECT_NE(a->client.IsMasterClient(), b->client.IsMasterClient());
    EXPECT_NE(a->Heard("created"), b->Heard("created")) << "exactly one made the room";

    auto c = Connected("Play5");
    ASSERT_TRUE(c->client.JoinOrCreateRoom());
    ASSERT_TRUE(PumpUntil({a.get(), b.get(), c.get()}, [&] { return c->client.InRoom(); }));
    EXPECT_TRUE(c->Heard("created"));
    EXPECT_NE(c->client.CurrentRoom()->name, a->client.CurrentRoom()->name);
    auto stats = service.WaitForStats([](const auto& st) { return st.value("members", 0) == 3; });
    EXPECT_EQ(stats.value("rooms", 0), 2) << stats;
    EXPECT_EQ(stats.value("largestRoom", 0), 2) << stats;
}

TEST_F(Meeting, LobbyListsOpenRoomsAndJoinsByName) {
    auto host = Connected("Host");
    auto watcher = Connected("Watcher");
    auto guest = Connected("Guest");
    ASSERT_TRUE(host->client.CreateRoom("Room7"));
    // The watcher asks for nothing itself: it stays in the lobby and sees the room appear in its
    // list, then disappear once the second of two seats is taken.
    ASSERT_TRUE(PumpUntil({host.get(), watcher.get()}, [&] {
        auto& list = watcher->client.RoomList();
        return list.size() == 1 && list[0].name == "Room7";
    }));
    EXPECT_EQ(watcher->client.RoomList()[0].memberCount, 1);
    EXPECT_EQ(watcher->client.RoomList()[0].maxMembers, 2);

    ASSERT_TRUE(guest->client.JoinRoom("Room7"));
    ASSERT_TRUE(PumpUntil({host.get(), watcher.get(), guest.get()}, [&] {
        return guest->client.InRoom() && watcher->client.RoomList().empty();
    })) << "a full room leaves the list";
    EXPECT_EQ(guest->client.CurrentRoom()->name, "Room7");
}

TEST_F(Meeting, RefusalsCarryTheirReason) {
    auto full = Connected("Full");
    auto fullGuest = Connected("FullGuest");
    Meet(*full, *fullGuest, "Busy");
    auto shut = Connected("Shut");
    ASSERT_TRUE(shut->client.CreateRoom("Shut"));
    ASSERT_TRUE(PumpUntil({shut.get()}, [&] { return shut->client.InRoom(); }));
    // This room has one member and a free seat, so the refusal expected for it below can only come
    // from its being closed.
    ASSERT_TRUE(shut->client.SetRoomOpen(false));
    // The call only sends the request. Waiting until the room shows as closed keeps the join
    // attempts below from arriving ahead of it.
    ASSERT_TRUE(PumpUntil({shut.get()}, [&] { return !shut->client.CurrentRoom()->open; }));

    struct Case {
        const char* room;
        bool create;
        const char* event;
    };
    const Case cases[] = {
        {"Busy", true, "create-failed:Room name already exists"},
        {"Busy", false, "join-failed:The room is full"},
        {"Shut", false, "join-failed:The room is closed"},
        {"Nowhere", false, "join-failed:No room of that name"},
    };
    auto p = Connected("Asker");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Old events are dropped so that an answer to an earlier case can't satisfy this one.
        p->events.clear();
        // A true result means only that the request went out; the refusal and its reason follow as
        // an event.
        ASSERT_TRUE(c.create ? p->client.CreateRoom(c.room) : p->client.JoinRoom(c.room));
        EXPECT_TRUE(PumpUntil({p.get(), full.get(), fullGuest.get(), shut.get()},
                              [&] { return p->Heard(c.event); }));
        EXPECT_FALSE(p->client.InRoom());
    }
    // A closed room is no random pick either.
    p->events.clear();
    // Busy is full and Shut is closed, so there is no seat to offer.
    ASSERT_TRUE(p->client.JoinRandomRoom());
    EXPECT_TRUE(PumpUntil({p.get()}, [&] { return p->Heard("random-failed"); }));
}

// These refusals show at once in the return value, without waiting for an answer from the service.
// The order matters, since each call is tried in the connection state it is meant to test.
TEST_F(Meeting, ClientRefusesRequestsItCannotSend) {
    auto p = NewPlayer("Early");
    EXPECT_FALSE(p->client.CreateRoom("R")) << "not connected yet";
    EXPECT_FALSE(p->client.RPC("SendSyncServer", platform::RpcTarget::Others));
    ASSERT_TRUE(p->client.Connect("v1.0"));
    EXPECT_FALSE(p->client.Connect("v1.0")) << "already connecting";
    ASSERT_TRUE(PumpUntil({p.get()}, [&] { return p->client.InLobby(); }));
    EXPECT_FALSE(p->client.CreateRoom("R", 3)) << "rooms hold two";
    EXPECT_FALSE(p->client.CreateRoom(std::string(40, 'x'))) << "room name over the cap";
    EXPECT_FALSE(p->client.LeaveRoom());
    ASSERT_TRUE(p->client.CreateRoom("R"));
    // Nothing may be pumped between the creation and this call, or the answer could arrive and the
    // request would no longer be pending.
    EXPECT_FALSE(p->client.JoinRandomRoom()) << "a request is already on its way";
    // The message limits are tried from inside a room, because outside one the calls would be
    // refused for that reason instead.
    ASSERT_TRUE(PumpUntil({p.get()}, [&] { return p->client.InRoom(); }));
    EXPECT_FALSE(p->client.RPC("", platform::RpcTarget::All));
    EXPECT_FALSE(
        p->client.RPC("Nine", platform::RpcTarget::All, std::vector<platform::RoomValue>(9)));
    // One byte over kMaxBytes is the smallest size that breaks the limit.
    EXPECT_FALSE(p->client.RPC(
        "Big", platform::RpcTarget::All,
        {platform::RoomValue(platform::RoomValue::Bytes(platform::RoomValue::kMaxBytes + 1))}));
}

// Fifty rooms wait with one member each and 150 players ask for a random room at once:
// exactly fifty get a seat, the others hear that no room was found.
TEST_F(Meeting, TwoHundredPlayersRacingForSeatsNeverMakeARoomOfThree) {
    constexpr int kHosts = 50;
    constexpr int kSeekers = 150;
    // This vector owns the players, and the plain pointers beside it stay valid as it grows,
    // because only the owning pointers move.
    std::vector<std::unique_ptr<Player>> players;
    std::vector<Player*> all;
    for (int i = 0; i < kHosts + kSeekers; ++i) {
        std::string name = "P";
        name += std::to_string(i);
        players.push_back(NewPlayer(name));
        all.push_back(players.back().get());
        ASSERT_TRUE(all.back()->client.Connect("v1.0"));
    }
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return std::all_of(all.begin(), all.end(),
                               [](Player* p) { return p->client.InLobby(); });
        },
        10000));
    for (int i = 0; i < kHosts; ++i) ASSERT_TRUE(all[i]->client.CreateRoom(""));
    // The rooms must all stand before anyone looks for a seat; a seeker asking too early would be
    // refused, and fewer than fifty would be seated.
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return std::all_of(all.begin(), all.begin() + kHosts,
                               [](Player* p) { return p->client.InRoom(); });
        },
        10000));
    // All the requests go out before the clients are pumped again, so they compete for the same
    // seats.
    for (int i = kHosts; i < kHosts + kSeekers; ++i) ASSERT_TRUE(all[i]->client.JoinRandomRoom());
    // A seeker is done once it either sits in a room or has heard the refusal, so the wait doesn't
    // depend on who wins.
    auto answered = [&] {
        return std::all_of(all.begin() + kHosts, all.end(), [](Player* p) {
            return p->client.InRoom() || p->Heard("random-failed");
        });
    };
    ASSERT_TRUE(PumpUntil(all, answered, 10000));
    PumpFor(all, 200);  // let any late member events arrive

    int seated = 0;
    // The bool adds 0 or 1, so the sum is the number of seekers with a seat.
    for (int i = kHosts; i < kHosts + kSeekers; ++i) seated += all[i]->client.InRoom();
    EXPECT_EQ(seated, kHosts);
    for (Player* p : all) EXPECT_LE(p->client.Members().size(), 2u);
    // With one seat free per room and fifty seekers seated, each host must have gained exactly one
    // partner.
    for (int i = 0; i < kHosts; ++i) EXPECT_EQ(all[i]->client.Members().size(), 2u);

    // The service's own figures are checked apart from what the clients believe, after waiting for
    // its member count to settle. The 100 is 2 * kHosts and must change along with it.
    auto stats = service.WaitForStats([](const auto& s) { return s["members"] == 100; });
    EXPECT_EQ(stats["largestRoom"], 2);
    EXPECT_EQ(stats["members"], 2 * kHosts);
    EXPECT_EQ(stats["rooms"], kHosts);
}

}  // namespace
}  // namespace zarvel::testing
