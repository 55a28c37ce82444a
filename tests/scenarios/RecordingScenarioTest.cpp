// The record button in headless runs of the real game: a recording pauses with the game
// and goes on with it, ends at the crash, and the run goes on safely through the revive
// dialog and the pages after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "SavedValues.h"
#include "platform/recording/VideoFileReader.h"

namespace {

using zarvel::platform::VideoFileReader;
using zarvel::platform::VideoInfo;

constexpr const char* kDevice = "RecordTest1";
constexpr const char* kTap = "/Canvas/ContainUIMenu/ButtonTapToPlay";
constexpr const char* kRecord = "/Canvas/ContainUIPlay/ButtonRecord";
constexpr const char* kPause = "/Canvas/ContainUIPlay/ButtonPause";
constexpr const char* kResume = "/Canvas/MesPauseGame/Panel/ButtonResume";

std::string Click(double at, const char* path) {
    return std::to_string(at) + " click " + path + "\n";
}

class RecordingScenario : public ::testing::Test {
protected:
    std::string data() const { return dir.path() + "/data"; }
    std::string videos() const { return dir.path() + "/Videos"; }
    // A player who has done the tutorial and had the first-run bonus, without keys.
    void TutorialDone() {
        std::filesystem::remove_all(data());
        Run(1, "");
        SaveValues(data(), kDevice,
                   {{"SaveGameGuide", "NO"}, {"SaveKey", "0"}, {"SaveBonusWinFirst", "1;0;0"}});
    }
    nlohmann::json Run(double seconds, const std::string& script,
                       const std::vector<std::string>& extra = {}) {
        auto args = ScriptedRunArgs(data(), kDevice, seconds, dir.File("input.txt", script));
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = RunGame(args, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY",
                                  "XDG_CONFIG_HOME", "HOME=" + dir.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        last = run;
        return run.State();
    }
    VideoInfo Video(const nlohmann::json& state) {
        VideoInfo info;
        const std::string path = state["recording"]["lastVideo"];
        std::string err;
        EXPECT_EQ(path.rfind(videos() + "/zarvel/", 0), 0u) << path;
        EXPECT_TRUE(VideoFileReader::Probe(path, &info, &err)) << path << ": " << err;
        return info;
    }
    TempDir dir;
    GameRun last;
};

// The recording, the game's pause and its resume, as the dump shows them at each moment.
// With seed 1 the runner, left alone in the middle lane, crashes at about 10.3 s of game
// time; the pause below holds the game from 9 s to about 23 s (14 s of pause dialog, then
// its three-beat countdown), so the crash comes at about 24.3 s.
TEST_F(RecordingScenario, TheRecordingPausesWithTheGameAndGoesOnWithIt) {
    const std::string script = Click(4.0, kTap) + Click(7.0, kRecord) + Click(9.0, kPause) +
                               Click(20.0, kResume);
    struct Moment {
        double at;
        const char* what;
        bool recording, paused;
        int statusRecord;
        const char* statusGame;
    } moments[] = {
        {8.5, "recording", true, false, 1, "play"},
        {15.0, "in the pause dialog", false, true, 1, "play"},
        {21.0, "during the countdown", false, true, 1, "play"},
        {23.8, "after the countdown", true, false, 1, "play"},
        {28.0, "at the revive dialog", false, false, 0, "over"},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        TutorialDone();
        auto s = Run(m.at, script);
        EXPECT_EQ(s["recording"]["enabled"], true);
        EXPECT_EQ(s["recording"]["recording"], m.recording);
        EXPECT_EQ(s["recording"]["paused"], m.paused);
        EXPECT_EQ(s["recording"]["statusRecord"], m.statusRecord);
        EXPECT_EQ(s["Modules"]["statusGame"], m.statusGame);
    }
    // The video is the run without the pause: 9 - 7 = 2 s before it, about 24.3 - 23 =
    // 1.3 s after it up to the crash, and the crash's 1 s until the revive dialog stops it.
    TutorialDone();
    auto s = Run(28.0, script);
    ASSERT_EQ(s["run"]["saveMe"]["shown"], true);
    const VideoInfo video = Video(s);
    EXPECT_NEAR(video.duration, 4.3, 0.6) << "the 14 s of pause and its countdown are left out";
}

// A recording paused by the player stays paused through the game's pause and resume; the
// player's record button then goes on with it.
TEST_F(RecordingScenario, APlayersPauseOutlastsTheGamesPause) {
    const std::string script = Click(4.0, kTap) + Click(7.0, kRecord) + Click(7.5, kRecord) +
                               Click(8.0, kPause) + Click(8.5, kResume);
    TutorialDone();
    auto held = Run(12.0, script);
    EXPECT_EQ(held["shell"]["timeScale"], 1) << "the game goes on";
    EXPECT_EQ(held["recording"]["paused"], true);
    EXPECT_EQ(held["recording"]["statusRecord"], 2);
    TutorialDone();
    auto again = Run(13.0, script + Click(12.5, kRecord));
    EXPECT_EQ(again["recording"]["recording"], true);
    EXPECT_EQ(again["recording"]["statusRecord"], 1);
}

// The crash with a recording running, a long pause behind it and the revive dialog open
// until its offer runs out; then the pages after the run, and the next run. The revive
// dialog's share button then has the video.
TEST_F(RecordingScenario, ARecordedRunThroughAPauseAndTheReviveDialogEndsSafely) {
    const std::string script = Click(4.0, kTap) + Click(7.0, kRecord) + Click(8.0, kPause) +
                               Click(28.0, kResume);
    TutorialDone();
    auto s = Run(45.0, script);
    EXPECT_EQ(s["recording"]["recording"], false);
    EXPECT_EQ(s["recording"]["availableVideo"], true);
    EXPECT_NE(s["Modules"]["statusGame"], "play");
    EXPECT_EQ(last.err.find("AddressSanitizer"), std::string::npos) << last.err;
    EXPECT_EQ(last.err.find("runtime error"), std::string::npos) << last.err;
}

}  // namespace
