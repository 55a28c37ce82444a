// A replay's verification runs the game's logic alone: no interface lists are built and no
// sound is mixed. For every run it must come to what a verification with every frame
// presented comes to (--present): the same score, coins, distance, ending and frame count,
// and the same game state at its end. Sessions scripted and autoplayed, through revives,
// power-ups, the bonus road, a head start, a hoverboard, at steady and uneven clocks.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "SavedValues.h"
#include "platform/replay/ReplayFolder.h"

namespace {

constexpr const char* kDevice = "ReplayTest1";
constexpr const char* kTap = "/Canvas/ContainUIMenu/ButtonTapToPlay";
constexpr const char* kRevive = "/Canvas/MesSaveMeBox/PanelSaveMe/ButtonSaveMe";
constexpr const char* kPause = "/Canvas/ContainUIPlay/ButtonPause";
constexpr const char* kResume = "/Canvas/MesPauseGame/Panel/ButtonResume";
constexpr const char* kHeadStart = "/Canvas/ContainUIPlay/ContainButtonBuy/headStart";
constexpr const char* kRecord = "/Canvas/ContainUIPlay/ButtonRecord";
constexpr const char* kUneven = "0.012,0.021,0.016,0.0334,0.008,0.0175,0.0069,0.0101";

std::string Click(double at, const char* path) {
    return std::to_string(at) + " click " + path + "\n";
}

// The line of a verification's output that starts with prefix.
std::string Line(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) return line;
    return "<no " + prefix + " line>";
}

// A moment of a run, read from its replay played up to then: what must be going on.
struct Moment {
    double at;
    std::vector<const char*> flags;  // Modules fields that are true then
};

struct VerifyCase {
    const char* name;
    unsigned long long seed;
    double seconds;
    std::string frameTime;
    bool returning;      // past the tutorial, with keys for revives
    std::string script;  // empty: the autoplay player plays
    std::vector<Moment> moments;
    // What the run went through, read from the session's state at its end.
    std::function<void(const nlohmann::json&)> check;
};

const VerifyCase kCases[] = {
    // Seed 1 left in the middle lane crashes three times; each is revived, then a pause.
    {"RevivesAndPause",
     1,
     30,
     "1/60",
     true,
     Click(4.0, kTap) + Click(12.0, kRevive) + Click(18.5, kRevive) + Click(23.5, kRevive) +
         Click(25.0, kPause) + Click(25.6, kResume),
     {},
     [](const nlohmann::json& s) {
         EXPECT_EQ(s["Modules"]["totalKey"], 3) << "three revives for 1, 2 and 4 keys";
     }},
    // The record button films a stretch of the run (to the session's own home folder).
    {"RecordButton",
     1,
     16,
     "1/60",
     true,
     Click(4.0, kTap) + Click(6.0, kRecord) + Click(8.0, kPause) + Click(8.5, kResume) +
         Click(11.0, kRecord),
     {},
     [](const nlohmann::json& s) {
         const auto& video = s["recording"]["lastVideo"];
         EXPECT_TRUE(video.is_string() && !video.get<std::string>().empty())
             << "a video: " << video;
     }},
    // A head start flies the runner up the track; swipes, a hoverboard and the back key.
    {"HeadStartHoverboardUneven",
     1,
     24,
     kUneven,
     true,
     Click(4.0, kTap) + Click(7.0, kHeadStart) + "9.0 swipe left\n10.0 swipe up\n" +
         Click(11.0, kPause) + Click(11.5, kResume) +
         "16.0 doubletap\n17.0 swipe right\n18.0 swipe down\n20.0 key back\n21.0 key back\n",
     {},
     [](const nlohmann::json& s) { EXPECT_EQ(s["Modules"]["totalHeadStart"], 2); }},
    // Three minutes of the autoplay player from a fresh start: the guide, hoverboards, the
    // hoverbike, the magnet and the super sneakers on the way.
    {"AutoplayPowerUps",
     5,
     184,
     "1/60",
     false,
     "",
     {{12, {"useSkis", "useCable"}}, {90, {"usePower", "useMagnet"}}},
     nullptr},
    // Seed 14 takes a bonus road a minute in.
    {"AutoplayBonusRoad",
     14,
     90,
     "1/60",
     false,
     "",
     {{60, {"useBonus"}}, {64, {"useBonus"}}},
     nullptr},
    // The autoplay player at 30 frames a second and at a window's uneven clock.
    {"AutoplayAt30", 7, 120, "1/30", false, "", {}, nullptr},
    {"AutoplayUneven", 7, 120, kUneven, false, "", {}, nullptr},
};

// Named in the test's output by its name alone.
void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

class VerifyScenario : public ::testing::TestWithParam<VerifyCase> {
protected:
    std::string data() const { return dir_.path() + "/data"; }
    // Headless, and videos of the record button kept in the test's own folder.
    GameRun Game(const std::vector<std::string>& args) {
        return RunGame(args, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME",
                              "HOME=" + dir_.path()});
    }
    TempDir dir_;
};

TEST_P(VerifyScenario, LogicAloneComesToThePresentedResult) {
    const VerifyCase& c = GetParam();
    std::vector<std::string> args = {
        "--headless",           "--data-dir", data(),
        "--device-id",          kDevice,      "--seed",
        std::to_string(c.seed), "--seconds",  std::to_string(c.seconds),
        "--frame-time",         c.frameTime,  "--dump-state"};
    if (c.returning) {
        auto first =
            Game({"--headless", "--data-dir", data(), "--device-id", kDevice, "--seconds", "1"});
        ASSERT_EQ(first.status, 0) << first.err;
        SaveValues(data(), kDevice,
                   {{"SaveGameGuide", "NO"}, {"SaveKey", "10"}, {"SaveBonusWinFirst", "1;0;0"}});
    }
    if (c.script.empty()) {
        args.push_back("--autoplay");
    } else {
        args.insert(args.end(), {"--input", dir_.File("input.txt", c.script)});
    }
    auto played = Game(args);
    ASSERT_EQ(played.status, 0) << played.err;
    if (c.check) c.check(played.State());

    const auto replays = zarvel::platform::ReplayFolder(data() + "/replays").List();
    ASSERT_FALSE(replays.empty());
    for (const Moment& m : c.moments) {
        auto then = Game({"--replay", replays.back(), "--headless", "--seconds",
                          std::to_string(m.at), "--dump-state"});
        ASSERT_EQ(then.status, 0) << then.err;
        for (const char* flag : m.flags)
            EXPECT_EQ(then.State()["Modules"][flag], true) << flag << " at " << m.at << " s";
    }
    for (const auto& path : replays) {
        // The replay brings its own seed.
        auto alone = Game({"--verify", path, "--dump-state"});
        auto presented = Game({"--verify", path, "--present", "--dump-state"});
        ASSERT_EQ(alone.status, 0) << path << "\n" << alone.out << alone.err;
        ASSERT_EQ(presented.status, 0) << path << "\n" << presented.out << presented.err;
        const std::string replayed = Line(alone.out, "replayed:");
        EXPECT_EQ(replayed, Line(presented.out, "replayed:")) << path;
        EXPECT_EQ(replayed.substr(9), Line(alone.out, "recorded:").substr(9)) << path;
        EXPECT_EQ(alone.State()["Modules"], presented.State()["Modules"]) << path;
        // The record button works alike whether or not frames are presented (a video file
        // of its own in each, so its name is left out).
        for (const char* key : {"enabled", "recording", "paused", "availableVideo", "statusRecord"})
            EXPECT_EQ(alone.State()["recording"][key], presented.State()["recording"][key])
                << path << " " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, VerifyScenario, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
