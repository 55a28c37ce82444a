// Runs of the real game, headless: tap to play, gestures, the runner on the streamed track.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameProcess.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace {

constexpr const char* kDevice = "RunTest01";
// The loading scene is over by 4 s; the tap starts the intro.
constexpr const char* kTap = "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n";

class RunScenario : public ::testing::Test {
protected:
    std::string data() const { return dir.path() + "/data"; }
    // A non-zero exit is recorded without stopping the test, and the dumped state is still parsed
    // and returned.
    nlohmann::json Run(double seconds, const std::string& script) {
        auto input = dir.File("input.txt", script);
        auto run = RunGame({"--headless", "--data-dir", data(), "--device-id", kDevice, "--seconds",
                            std::to_string(seconds), "--input", input, "--dump-state"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    // A player who has done the tutorial already.
    void TutorialDone() {
        Run(1, "");  // first launch: the store exists with the device key
        using zarvel::SaveLoadData;
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        // The key is the first five characters of the device id, here "RunTe", and is set before
        // the value is saved under it.
        SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
        SaveLoadData::SaveData("SaveGameGuide", "NO", true);
        zarvel::platform::PlayerPrefs::Close();
    }
    // GoogleTest builds a new fixture for each test, so saved values pass between the runs of one
    // test but not between tests.
    TempDir dir;
};

TEST_F(RunScenario, TapToPlayReachesPlayAfterTheIntro) {
    auto menu = Run(4.5, "");
    EXPECT_EQ(menu["Modules"]["statusGame"], "menu");
    auto started = Run(4.6, kTap);
    EXPECT_NE(started["Modules"]["statusGame"], "menu");
    auto playing = Run(9, kTap);
    EXPECT_EQ(playing["Modules"]["statusGame"], "play");
    EXPECT_EQ(playing["hero"]["statusHero"], "run");
    EXPECT_NEAR(playing["hero"]["position"][2].get<double>(), 0.0, 1e-3) << "the runner holds z";
}

// Two quick swipes: the second waits for the first and is dropped at the edge lane; a
// swipe made at the edge lane leads on toward lane -2, except during the tutorial.
const std::string kSwipes = std::string(kTap) + "7.0 swipe left\n7.1 swipe left\n7.6 swipe left\n";

TEST_F(RunScenario, TheTutorialRefusesTheEdgeLane) {
    // 7.15 s is 0.05 s after the second swipe, while the first lane change is still under way.
    auto queued = Run(7.15, kSwipes);
    EXPECT_EQ(queued["hero"]["numberLaneNew"], -1);
    EXPECT_EQ(queued["hero"]["addMoreMove"], 1) << "the second swipe waits for the first";
    auto s = Run(8, kSwipes);
    EXPECT_EQ(s["Modules"]["gameGuide"], "YES");
    EXPECT_EQ(s["hero"]["numberLaneNew"], -1);
    EXPECT_NEAR(s["hero"]["position"][0].get<double>(), -5.0, 0.05);
    EXPECT_EQ(s["Modules"]["scorePlayer"].get<double>(), 0.0) << "no score during the tutorial";
}

TEST_F(RunScenario, OutsideTheTutorialTheEdgeLeadsOnAndTheTrackScores) {
    TutorialDone();
    // 7.55 s falls between the queued second swipe and the third one at 7.6 s, so the runner has
    // settled in lane -1 with nothing waiting.
    auto atEdge = Run(7.55, kSwipes);
    EXPECT_EQ(atEdge["hero"]["numberLaneOld"], -1);
    EXPECT_EQ(atEdge["hero"]["addMoreMove"], 0) << "the queued outward move is dropped";
    auto s = Run(7.65, kSwipes);
    EXPECT_EQ(s["hero"]["numberLaneNew"], -2) << "moving toward lane -2";
    auto later = Run(12, std::string(kTap));
    EXPECT_GT(later["Modules"]["scorePlayer"].get<double>(), 0.0);
    std::string score = later["texts"]["textScorePlay"];
    // The length is checked rather than the text, since the exact score at 12 s is not fixed here.
    EXPECT_EQ(score.size(), 7u) << score;
    EXPECT_GT(later["Modules"]["speedGame"].get<double>(), 0.78) << "the speed climbs";
}

TEST_F(RunScenario, AJumpRisesAndLandsBackOnTheFloor) {
    TutorialDone();
    std::string script = std::string(kTap) + "8.0 swipe up\n";
    // A quarter of a second after the swipe the runner must still be in the air; the second run
    // looks two seconds after it.
    auto rising = Run(8.25, script);
    EXPECT_GT(rising["hero"]["position"][1].get<double>(), 1.0);
    EXPECT_EQ(rising["hero"]["statusHero"], "jump");
    auto landed = Run(10, script);
    EXPECT_EQ(landed["hero"]["statusHero"], "run");
    EXPECT_NEAR(landed["hero"]["position"][1].get<double>(), 0.0, 0.3);
    EXPECT_EQ(landed["hero"]["doneJumpHero"], true);
}

TEST_F(RunScenario, ARollLastsAsLongAsItsClip) {
    TutorialDone();
    std::string script = std::string(kTap) + "8.0 swipe down\n";
    auto rolling = Run(8.2, script);
    EXPECT_EQ(rolling["hero"]["isDown"], true);
    auto after = Run(10, script);
    EXPECT_EQ(after["hero"]["isDown"], false);
    EXPECT_EQ(after["hero"]["statusHero"], "run");
}

TEST_F(RunScenario, SegmentsStreamInRowOrderAndRecycle) {
    TutorialDone();
    auto s = Run(12, kTap);
    auto segments = s["track"]["segments"];
    ASSERT_GE(segments.size(), 3u);
    for (size_t i = 1; i < segments.size(); ++i)
        EXPECT_GT(segments[i]["z"].get<double>(), segments[i - 1]["z"].get<double>());
    // The tutorial test expects this counter to stay at 4 or below, so a value above 4 also shows
    // that the tutorial is off.
    EXPECT_GT(s["track"]["runCodeTerrain"].get<int>(), 4) << "segments were recycled";
}

TEST_F(RunScenario, TheTutorialCyclesTheFirstFourSegments) {
    auto menu = Run(4.5, "");
    // The codes on the track before the tap are the reference set: 20 s later no other code may
    // appear.
    std::set<std::string> first;
    for (auto& seg : menu["track"]["segments"]) first.insert(seg["code"].get<std::string>());
    auto s = Run(20, kTap);
    EXPECT_LE(s["track"]["runCodeTerrain"].get<int>(), 4);
    EXPECT_EQ(s["Modules"]["statusGame"], "play");
    // Without this check a track that never moved would pass the test too.
    EXPECT_NE(s["track"]["segments"][0]["z"], menu["track"]["segments"][0]["z"]) << "the row moved";
    for (auto& seg : s["track"]["segments"])
        EXPECT_TRUE(first.count(seg["code"].get<std::string>())) << seg.dump();
}

}  // namespace
