// A run of the real game, headless, that meets a ramp in its lane: the runner is carried
// up onto the train's roof and runs along it instead of hitting the train's face.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "SavedValues.h"

namespace {

constexpr const char* kDevice = "RampTest1";

class RampScenario : public ::testing::Test {
protected:
    std::string data() const { return dir.path() + "/data"; }
    nlohmann::json Run(double seconds, const std::string& script) {
        auto input = dir.File("input.txt", script);
        auto run = RunGame(ScriptedRunArgs(data(), kDevice, seconds, input));
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    // A player past the guide and the first-run bonus, with keys for two revives.
    void Fresh() {
        std::filesystem::remove_all(data());
        Run(1, "");
        SaveValues(data(), kDevice,
                   {{"SaveGameGuide", "NO"}, {"SaveKey", "10"}, {"SaveBonusWinFirst", "1;0;0"}});
    }
    TempDir dir;
};

// With seed 1 a runner left alone in the middle lane crashes twice (revived at 12 s and
// 18.5 s) and then meets the middle lane's ramp to a train (D08) at about 19.8 s, at a
// little over the start speed.
TEST_F(RampScenario, TheMiddleLanesRampLeadsOntoTheTrainRoofAndOffItsEnd) {
    const std::string script =
        "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
        "12.0 click /Canvas/MesSaveMeBox/PanelSaveMe/ButtonSaveMe\n"
        "18.5 click /Canvas/MesSaveMeBox/PanelSaveMe/ButtonSaveMe\n";
    Fresh();
    auto roof = Run(20.5, script);
    ASSERT_EQ(roof["Modules"]["statusGame"], "play") << roof["run"].dump();
    EXPECT_EQ(roof["hero"]["numberLaneOld"], 0);
    EXPECT_NEAR(roof["hero"]["position"][1].get<double>(), 4.4, 0.15) << "on the roof";
    // The segment's train spans 8 behind to 12 ahead of its centre: under the runner now.
    const auto& row = roof["track"]["segments"];
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row[0]["code"], "D08");
    const double z = row[0]["z"].get<double>();
    EXPECT_LT(z - 8, 0);
    EXPECT_GT(z + 12, 0);

    Fresh();
    auto after = Run(21.5, script);
    EXPECT_EQ(after["Modules"]["statusGame"], "play");
    EXPECT_EQ(after["run"]["saveMe"]["shown"], false) << after["run"].dump();
    EXPECT_NEAR(after["hero"]["position"][1].get<double>(), 0, 0.15) << "off the roof's end";
}

}  // namespace
