// The service relaying on several threads: the kernel hands each player to one thread's
// socket by its address, so the two members of a room are mostly on two threads. Everything
// a room carries (joins, calls, objects, frames, its end) still reaches the other member,
// the lobby and the quick match see every thread's rooms, and the work is spread.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/rooms/RoomsFixture.h"

namespace zarvel::testing {
namespace {

using platform::RoomValue;
using platform::RpcTarget;

constexpr int kThreads = 4;
// Enough pairs that, whatever sockets the kernel picks, rooms span threads.
constexpr int kPairs = 16;

class RelayThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.running()) << "zarvel-rooms did not start"; }

    std::vector<Player*> All() {
        std::vector<Player*> all;
        for (auto& p : players) all.push_back(p.get());
        return all;
    }
    // Players connected and in the lobby, named by prefix and number.
    void ConnectPlayers(const std::string& prefix, int count) {
        size_t first = players.size();
        for (int i = 0; i < count; ++i) {
            players.push_back(
                std::make_unique<Player>(service.address(), prefix + std::to_string(i)));
            ASSERT_TRUE(players.back()->client.Connect("v1.0"));
        }
        auto all = All();
        ASSERT_TRUE(PumpUntil(
            all,
            [&] {
                return std::all_of(all.begin() + long(first), all.end(),
                                   [](Player* p) { return p->client.InLobby(); });
            },
            10000));
    }
    // Pairs (2i, 2i+1): the first creates "Race-i", the second joins it by name.
    void MeetInPairs() {
        auto all = All();
        for (int i = 0; i < kPairs; ++i)
            ASSERT_TRUE(all[size_t(2 * i)]->client.CreateRoom("Race-" + std::to_string(i)));
        ASSERT_TRUE(PumpUntil(
            all,
            [&] {
                for (int i = 0; i < kPairs; ++i)
                    if (!all[size_t(2 * i)]->client.InRoom()) return false;
                return true;
            },
            10000));
        for (int i = 0; i < kPairs; ++i)
            ASSERT_TRUE(all[size_t(2 * i + 1)]->client.JoinRoom("Race-" + std::to_string(i)));
        ASSERT_TRUE(PumpUntil(
            all,
            [&] {
                return std::all_of(all.begin(), all.end(), [](Player* p) {
                    return p->client.InRoom() && p->client.Members().size() == 2;
                });
            },
            10000));
    }

    ServiceProcess service{{"--threads", std::to_string(kThreads)}};
    std::vector<std::unique_ptr<Player>> players;
};

uint64_t Count(const nlohmann::json& stats, const char* key) {
    return stats.contains(key) ? stats[key].get<uint64_t>() : 0;
}

TEST_F(RelayThreads, RoomsSpanningThreadsCarryCallsObjectsAndFramesBothWays) {
    ConnectPlayers("P", 2 * kPairs);
    MeetInPairs();
    auto all = All();
    // Each member makes an object, streams frames into it and calls the other.
    std::vector<std::optional<uint32_t>> objects;
    for (Player* p : all) objects.push_back(p->client.CreateObject("Runner"));
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return std::all_of(all.begin(), all.end(),
                               [](Player* p) { return p->Heard("object:Runner(Clone)"); });
        },
        10000));
    constexpr int kFrames = 4;
    for (int f = 0; f < kFrames; ++f) {
        for (size_t i = 0; i < all.size(); ++i) {
            ASSERT_TRUE(objects[i]);
            RoomValue::Bytes frame(600, uint8_t(i));
            ASSERT_TRUE(all[i]->client.SendStream(*objects[i], {RoomValue(int32_t(f)), frame}));
        }
        PumpFor(all, 120);  // one frame per send period, so none replaces another
    }
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_TRUE(all[i]->client.RPC("Lap", RpcTarget::Others, {RoomValue(int32_t(i))}));
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return std::all_of(all.begin(), all.end(), [](Player* p) {
                return !p->calls.empty() && p->streams.size() >= size_t(kFrames);
            });
        },
        10000));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i]->client.settings().playerName);
        size_t partner = i ^ 1;
        // Everything heard is the partner's, whichever thread carried it.
        ASSERT_EQ(all[i]->calls.size(), 1u);
        EXPECT_EQ(all[i]->calls[0].args.at(0).AsInt(), int32_t(partner));
        EXPECT_EQ(all[i]->calls[0].senderId, all[partner]->client.LocalMemberId());
        for (size_t f = 0; f < all[i]->streams.size(); ++f) {
            const auto& heard = all[i]->streams[f];
            ASSERT_EQ(heard.items.size(), 2u);
            EXPECT_EQ(heard.items[0].AsInt(), int32_t(f));
            EXPECT_EQ(heard.items[1].AsBytes(), RoomValue::Bytes(600, uint8_t(partner)));
        }
    }
    // A copy is timed by the thread that sends it, which publishes its counters on its own
    // beat: wait until every thread's are in.
    auto timedIn = [](const nlohmann::json& s) {
        uint64_t n = 0;
        if (s.contains("relayUs"))
            for (uint64_t b : s["relayUs"].get<std::vector<uint64_t>>()) n += b;
        return n;
    };
    auto stats = service.WaitForStats([&](const auto& s) {
        return Count(s, "framesRelayed") >= uint64_t(kFrames) * all.size() &&
               timedIn(s) >= Count(s, "framesRelayed");
    });
    EXPECT_EQ(Count(stats, "framesRelayed"), uint64_t(kFrames) * all.size());
    // The work was spread: several threads took frames, and copies crossed between them.
    auto perThread = stats["threadFrames"].get<std::vector<uint64_t>>();
    ASSERT_EQ(perThread.size(), size_t(kThreads));
    EXPECT_GE(std::count_if(perThread.begin(), perThread.end(), [](uint64_t n) { return n > 0; }),
              2);
    EXPECT_GT(Count(stats, "framesHandedOver"), 0u);
    // A copy handed over keeps the time its frame reached the machine: every one is timed.
    EXPECT_EQ(timedIn(stats), Count(stats, "framesRelayed"));
}

TEST_F(RelayThreads, AMasterLeavingOnAnyThreadEndsItsRoomForTheOther) {
    ConnectPlayers("P", 2 * kPairs);
    MeetInPairs();
    auto all = All();
    // Half the masters leave, the other half vanish.
    for (int i = 0; i < kPairs; ++i) {
        Player& master = *all[size_t(2 * i)];
        if (i % 2 == 0)
            ASSERT_TRUE(master.client.LeaveRoom());
        else
            master.client.Disconnect();
    }
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            for (int i = 0; i < kPairs; ++i)
                if (!all[size_t(2 * i + 1)]->client.InLobby()) return false;
            return true;
        },
        10000));
    for (int i = 0; i < kPairs; ++i) {
        Player& other = *all[size_t(2 * i + 1)];
        SCOPED_TRACE(other.client.settings().playerName);
        EXPECT_EQ(other.Count("member-left:P" + std::to_string(2 * i)), 1u);
        EXPECT_EQ(other.Count("left"), 1u);
        EXPECT_FALSE(other.client.InRoom());
    }
    auto stats = service.WaitForStats([](const auto& s) { return s["members"] == 0; });
    EXPECT_EQ(stats["members"], 0);
    EXPECT_EQ(stats["rooms"], 0);
}

TEST_F(RelayThreads, TheLobbyAndTheQuickMatchSeeEveryThreadsRooms) {
    constexpr int kHosts = 20;
    constexpr int kSeekers = 40;
    ConnectPlayers("H", kHosts);
    ConnectPlayers("S", kSeekers);
    ConnectPlayers("Watcher", 1);
    auto all = All();
    for (int i = 0; i < kHosts; ++i) ASSERT_TRUE(all[size_t(i)]->client.CreateRoom(""));
    Player& watcher = *all.back();
    // Rooms made on every thread reach a lobby on any one of them.
    ASSERT_TRUE(PumpUntil(
        all, [&] { return watcher.client.RoomList().size() == size_t(kHosts); }, 10000));
    // Seekers on every thread race for the seats: each is taken once.
    for (int i = kHosts; i < kHosts + kSeekers; ++i)
        ASSERT_TRUE(all[size_t(i)]->client.JoinRandomRoom());
    ASSERT_TRUE(PumpUntil(
        all,
        [&] {
            return std::all_of(
                all.begin() + kHosts, all.begin() + kHosts + kSeekers,
                [](Player* p) { return p->client.InRoom() || p->Heard("random-failed"); });
        },
        10000));
    PumpFor(all, 200);  // late member events
    int seated = 0;
    for (int i = kHosts; i < kHosts + kSeekers; ++i) seated += all[size_t(i)]->client.InRoom();
    EXPECT_EQ(seated, kHosts);
    for (int i = 0; i < kHosts; ++i) EXPECT_EQ(all[size_t(i)]->client.Members().size(), 2u);
    ASSERT_TRUE(PumpUntil(
        all, [&] { return watcher.client.RoomList().empty(); }, 5000));
    auto stats = service.WaitForStats([](const auto& s) { return s["members"] == 2 * kHosts; });
    EXPECT_EQ(stats["members"], 2 * kHosts);
    EXPECT_EQ(stats["largestRoom"], 2);
    EXPECT_EQ(stats["rooms"], kHosts);
}

// The caps on an address's players and on one source address's count the players of every
// thread together: players spread over the threads still meet them exactly.
TEST(RelayThreadsCaps, AnAddresssAndASourcesCapsHoldOverEveryThread) {
    struct Case {
        const char* name;
        int maxPeers;
        int perSource;
        const char* reason;
    };
    const Case cases[] = {
        {"Address", 5, 100000, "full"},
        {"Source", 1000, 5, "one address"},
    };
    constexpr int kPlayers = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceOptions options;
        options.peersPerSource = c.perSource;
        ServiceProcess service(
            {"--threads", std::to_string(kThreads), "--max-peers", std::to_string(c.maxPeers)},
            options);
        ASSERT_TRUE(service.running());
        std::vector<std::unique_ptr<Player>> players;
        std::vector<Player*> all;
        for (int i = 0; i < kPlayers; ++i) {
            std::string name = "P";
            name += std::to_string(i);
            players.push_back(std::make_unique<Player>(service.address(), name));
            all.push_back(players.back().get());
            ASSERT_TRUE(all.back()->client.Connect("v1.0"));
        }
        ASSERT_TRUE(PumpUntil(
            all,
            [&] {
                return std::all_of(all.begin(), all.end(), [](Player* p) {
                    return p->client.InLobby() || p->Heard("disconnected");
                });
            },
            10000));
        int in = 0;
        for (Player* p : all) {
            if (p->client.InLobby()) {
                ++in;
                continue;
            }
            EXPECT_NE(p->disconnectReason.find(c.reason), std::string::npos) << p->disconnectReason;
        }
        EXPECT_EQ(in, 5);
        // Each thread publishes its counters on its own beat: wait for all of them.
        auto stats = service.WaitForStats(
            [](const auto& s) { return s["peers"] == 5 && Count(s, "refused") == kPlayers - 5; });
        EXPECT_EQ(stats["peers"], 5);
        EXPECT_EQ(Count(stats, "refused"), uint64_t(kPlayers - 5));
    }
}

}  // namespace
}  // namespace zarvel::testing
