// The autoplay player on the real game, headless, from a fresh data directory: the first
// run's guide, then three minutes of running on each of ten seeds.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"

namespace {

class AutoplayScenario : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(AutoplayScenario, ThreeMinutesFromAFreshStart) {
    const std::string seed = std::to_string(GetParam());
    auto run = RunGame({"--headless", "--data-dir", dir.path() + "/data", "--device-id", "Auto1",
                        "--seed", seed, "--seconds", "184", "--autoplay", "--dump-state"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto s = run.State();
    EXPECT_EQ(s["Modules"]["gameGuide"], "NO") << "the guide was followed to its end";
    const auto& a = s["autoplay"];
    EXPECT_GT(a["gestures"].get<int>(), 100);
    const int coins = s["Modules"]["totalCoin"].get<int>() + s["Modules"]["coinPlayer"].get<int>();
    EXPECT_GT(coins, 100) << "coins collected";
    // Every crash so far is a row it misread (its reports say which); at most two in three
    // minutes are tolerated, more means it stopped reading the track.
    EXPECT_LE(a["crashes"].get<int>(), 2) << a.dump();
    RecordProperty("crashes", a["crashes"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayScenario, ::testing::Range(1, 11));

}  // namespace
