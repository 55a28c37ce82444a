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
    // A skilled player gets through three minutes without a crash, ramps ridden and all;
    // a crash's report says which row and what it saw when it chose each gesture.
    EXPECT_EQ(a["crashes"].get<int>(), 0) << a.dump();
    RecordProperty("crashes", a["crashes"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayScenario, ::testing::Range(1, 11));

}  // namespace
