// Two headless games racing each other through the real room service on a loopback port.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "GameProcess.h"
#include "server/rooms/ServiceProcess.h"

namespace {

using zarvel::testing::ServiceProcess;

class RaceScenario : public ::testing::Test {
protected:
    // One racer: its own data directory and seed, real-time frames, the quick match
    // opened by itself. Wrapped in `timeout -s KILL` when killAfter is set.
    std::vector<std::string> Racer(const ServiceProcess& service, int n, double seconds,
                                   bool autoplay, int killAfter = 0) {
        std::vector<std::string> cmd;
        if (killAfter > 0) cmd = {"timeout", "-s", "KILL", std::to_string(killAfter)};
        cmd.insert(cmd.end(),
                   {ZARVEL_BINARY, "--headless", "--race", "--rooms", service.address(),
                    "--data-dir", dir.path() + "/racer" + std::to_string(n), "--device-id",
                    "RaceTest" + std::to_string(n), "--seed", std::to_string(n * 7919), "--seconds",
                    std::to_string(seconds), "--dump-state"});
        if (autoplay) cmd.push_back("--autoplay");
        return cmd;
    }
    static std::future<GameRun> Start(std::vector<std::string> cmd) {
        return std::async(std::launch::async, [cmd] { return RunProgram(cmd); });
    }
    static nlohmann::json Online(const GameRun& run) {
        auto state = run.State();
        return state.contains("online") ? state["online"] : nlohmann::json::object();
    }
    TempDir dir;
};

// The racer that plays on wins; the one left standing still crashes into the first
// obstacle and loses. Both met by quick match, started together and saw each other.
TEST_F(RaceScenario, QuickMatchStartsTogetherAndTheCrashLoses) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    auto player = Start(Racer(service, 1, 18, true));
    auto idle = Start(Racer(service, 2, 18, false));
    GameRun a = player.get(), b = idle.get();
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    auto oa = Online(a), ob = Online(b);
    EXPECT_NE(oa["raceHost"], ob["raceHost"]) << oa << "\n" << ob;
    ASSERT_GT(oa["startedAtMs"].get<int64_t>(), 0) << oa;
    ASSERT_GT(ob["startedAtMs"].get<int64_t>(), 0) << ob;
    // A few frames at 60 a second.
    EXPECT_LE(std::abs(oa["startedAtMs"].get<int64_t>() - ob["startedAtMs"].get<int64_t>()), 100);
    EXPECT_GT(oa["framesReceived"].get<int>(), 5) << oa;
    EXPECT_GT(ob["framesReceived"].get<int>(), 5) << ob;
    EXPECT_GT(oa["framesSent"].get<int>(), 5) << oa;
    EXPECT_EQ(oa["result"], "win") << oa;
    EXPECT_EQ(ob["result"], "lose") << ob;
    EXPECT_EQ(oa["winNow"], 1);
    EXPECT_EQ(ob["loseNow"], 1);
    EXPECT_EQ(ob["failNow"], 0);
}

// A racer gone without a word (killed) is noticed by the service; the other one wins.
TEST_F(RaceScenario, KilledOpponentLeavesTheOtherTheWinner) {
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    // Killed well into the race, even on a loaded machine.
    auto stays = Start(Racer(service, 1, 26, true));
    auto killed = Start(Racer(service, 2, 60, true, 15));
    GameRun a = stays.get(), b = killed.get();
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(b.status, 0);
    auto oa = Online(a);
    EXPECT_GT(oa["startedAtMs"].get<int64_t>(), 0) << oa;
    EXPECT_EQ(oa["result"], "win") << oa;
    EXPECT_EQ(oa["loseNow"], 0);
}

// A service of another game version turns the game away with its reason, which the
// quick-match dialog shows.
TEST_F(RaceScenario, OtherVersionIsRefusedWithItsReason) {
    ServiceProcess service({"--game-version", "v2.0"});
    ASSERT_TRUE(service.running());
    auto run = RunProgram(Racer(service, 1, 4, false));
    ASSERT_EQ(run.status, 0) << run.err;
    auto online = Online(run);
    EXPECT_EQ(online["connected"], false);
    ASSERT_TRUE(online.contains("refusal")) << online;
    EXPECT_NE(online["refusal"].get<std::string>().find("v1.0"), std::string::npos) << online;
}

}  // namespace
