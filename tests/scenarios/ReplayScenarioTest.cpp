// Replays of the real game, headless: every run a session plays is saved as a replay, and
// re-running that replay reaches the same score, coins, distance and ending to the last
// digit, at any frame clock, scripted or autoplayed; a replay edited in any way does not
// verify, and a file that is no replay is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "SavedValues.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayFolder.h"

namespace {

using zarvel::platform::InputEvent;
using zarvel::platform::ReplayFile;

constexpr const char* kDevice = "ReplayTest1";

struct FrameClock {
    const char* name;
    const char* frameTime;
};
// 30, 60 and 144 frames a second, and a window's uneven clock.
const FrameClock kClocks[] = {
    {"At30", "1/30"},
    {"At60", "1/60"},
    {"At144", "1/144"},
    {"Uneven", "0.012,0.021,0.016,0.0334,0.008,0.0175,0.0069,0.0101"},
};

std::vector<std::string> Replays(const std::string& dataDir) {
    return zarvel::platform::ReplayFolder(dataDir + "/replays").List();
}

ReplayFile Read(const std::string& path) {
    ReplayFile f;
    EXPECT_EQ(ReplayFile::Load(path, f), "") << path;
    return f;
}

// The value after "word " on the line starting with "prefix".
std::string Field(const std::string& out, const std::string& prefix, const std::string& word) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(prefix)) continue;
        std::istringstream words(line.substr(prefix.size()));
        for (std::string w; words >> w;)
            if (w == word && words >> w) return w;
    }
    return "<none>";
}

// As the service or a player calls it: the replay brings its own seed.
GameRun Verify(const std::string& path) {
    return RunGameUnseeded({"--verify", path});
}

void ExpectVerifies(const std::string& path) {
    auto v = Verify(path);
    EXPECT_EQ(v.status, 0) << path << "\n" << v.out << v.err;
    EXPECT_NE(v.out.find("\nmatch\n"), std::string::npos) << v.out;
    EXPECT_EQ(Field(v.out, "recorded:", "score"), Field(v.out, "replayed:", "score"));
}

// The live run's own state at its end agrees with what its replay recorded.
void ExpectRecordedAsPlayed(const ReplayFile& replay, const nlohmann::json& state) {
    const auto& m = state["Modules"];
    EXPECT_EQ(replay.result.end, ReplayFile::End::Unfinished);
    EXPECT_EQ(replay.result.score, m["scorePlayer"].get<float>());
    EXPECT_EQ(replay.result.coins, m["coinPlayer"].get<int>());
    EXPECT_EQ(replay.result.distance, m["distanceRun"].get<float>());
}

// One player's data directory and the game sessions played on it.
struct Session {
    std::string data() const { return dir.path() + "/data"; }
    // A player past the tutorial and the first-run bonus, with keys for revives.
    void Returning() {
        std::filesystem::remove_all(data());
        auto first = RunGame({"--headless", "--data-dir", data(), "--device-id", kDevice,
                              "--seconds", "1"});
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_TRUE(Replays(data()).empty()) << "a session without a run leaves no replay";
        SaveValues(data(), kDevice,
                   {{"SaveGameGuide", "NO"}, {"SaveKey", "10"}, {"SaveBonusWinFirst", "1;0;0"}});
    }
    nlohmann::json Play(double seconds, const std::string& script, const FrameClock& clock,
                        std::vector<std::string> extra = {}) {
        auto args = ScriptedRunArgs(data(), kDevice, seconds, dir.File("input.txt", script));
        args.insert(args.end(), {"--frame-time", clock.frameTime});
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    TempDir dir;
};

class ReplayScenario : public ::testing::Test {
protected:
    Session s;
};

std::string Click(double at, const char* path) {
    return std::to_string(at) + " click " + path + "\n";
}
constexpr const char* kTap = "/Canvas/ContainUIMenu/ButtonTapToPlay";
constexpr const char* kRevive = "/Canvas/MesSaveMeBox/PanelSaveMe/ButtonSaveMe";
constexpr const char* kPause = "/Canvas/ContainUIPlay/ButtonPause";
constexpr const char* kResume = "/Canvas/MesPauseGame/Panel/ButtonResume";
constexpr const char* kHeadStart = "/Canvas/ContainUIPlay/ContainButtonBuy/headStart";

struct ScriptedCase {
    const char* name;
    double seconds;
    std::string script;
    // What the run must have gone through, read from its state at the end.
    std::function<void(const nlohmann::json&)> check;
};

const ScriptedCase kScripted[] = {
    // Seed 1 left in the middle lane crashes at about 10.3 s, 16.8 s and 21.8 s (the last
    // after riding over a train by its ramp); each is revived, then the run is paused.
    {"RevivesTrainAndPause", 30,
     std::string("4.0 click ") + kTap + "\n" + Click(12.0, kRevive) + Click(18.5, kRevive) +
         Click(23.5, kRevive) + Click(25.0, kPause) + Click(25.6, kResume),
     [](const nlohmann::json& s) {
         EXPECT_EQ(s["Modules"]["totalKey"], 3) << "three revives for 1, 2 and 4 keys";
     }},
    // A head start flies the runner up the track; swipes, a hoverboard and a pause on the way.
    {"HeadStartSwipesHoverboardPause", 24,
     std::string("4.0 click ") + kTap + "\n" + Click(7.0, kHeadStart) +
         "9.0 swipe left\n10.0 swipe up\n" + Click(11.0, kPause) + Click(11.5, kResume) +
         "16.0 doubletap\n17.0 swipe right\n18.0 swipe down\n20.0 key back\n21.0 key back\n",
     [](const nlohmann::json& s) {
         EXPECT_EQ(s["Modules"]["totalHeadStart"], 2) << "the head start was used";
     }},
};

class ScriptedReplay
    : public ReplayScenario,
      public ::testing::WithParamInterface<std::tuple<ScriptedCase, FrameClock>> {};

TEST_P(ScriptedReplay, ReRunsToTheSameResult) {
    const auto& [c, clock] = GetParam();
    s.Returning();
    const auto state = s.Play(c.seconds, c.script, clock);
    c.check(state);
    const auto replays = Replays(s.data());
    ASSERT_EQ(replays.size(), 1u);
    const ReplayFile replay = Read(replays.back());
    ExpectRecordedAsPlayed(replay, state);
    EXPECT_GT(replay.events.size(), 4u) << "the clicks are in the replay";
    ExpectVerifies(replays.back());

    // --replay shows the same end in its state dump.
    auto again = RunGame({"--replay", replays.back(), "--headless", "--dump-state"});
    ASSERT_EQ(again.status, 0) << again.err;
    const auto replayed = again.State();
    for (const char* key : {"scorePlayer", "coinPlayer", "distanceRun", "totalKey",
                            "totalHeadStart", "statusGame"})
        EXPECT_EQ(replayed["Modules"][key], state["Modules"][key]) << key;
}

INSTANTIATE_TEST_SUITE_P(Runs, ScriptedReplay,
                         ::testing::Combine(::testing::ValuesIn(kScripted),
                                            ::testing::ValuesIn(kClocks)),
                         [](const auto& paramInfo) {
                             return std::string(std::get<0>(paramInfo.param).name) +
                                    std::get<1>(paramInfo.param).name;
                         });

class AutoplayReplay : public ReplayScenario,
                       public ::testing::WithParamInterface<FrameClock> {};

// Three minutes of the autoplay player from a fresh start: the guide, trains, ramps,
// power-ups, and at some clocks a crash and the next run. Every run's replay re-runs.
TEST_P(AutoplayReplay, EveryRunReRunsToTheSameResult) {
    auto run = RunGame({"--headless", "--data-dir", s.data(), "--device-id", kDevice, "--seed", "5",
                        "--seconds", "184", "--autoplay", "--frame-time",
                        GetParam().frameTime, "--dump-state"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto state = run.State();
    const auto replays = Replays(s.data());
    ASSERT_GE(replays.size(), 1u);
    ExpectRecordedAsPlayed(Read(replays.back()), state);
    for (const auto& path : replays) ExpectVerifies(path);
    const ReplayFile last = Read(replays.back());
    EXPECT_EQ(last.SettingOr("autoplay", ""), "true");
    EXPECT_NEAR(last.Seconds(), 184, 0.05);
    RecordProperty("replayBytes", int(std::filesystem::file_size(replays.back())));
}

// A session started without a seed draws its own from the clock; its replay keeps that one.
TEST_F(ReplayScenario, AnUnseededSessionReRunsToTheSameResult) {
    auto run = RunGameUnseeded({"--headless", "--data-dir", s.data(), "--device-id", kDevice,
                                "--seconds", "40", "--autoplay", "--dump-state"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto replays = Replays(s.data());
    ASSERT_GE(replays.size(), 1u);
    ExpectRecordedAsPlayed(Read(replays.back()), run.State());
    ExpectVerifies(replays.back());
}

INSTANTIATE_TEST_SUITE_P(Clocks, AutoplayReplay, ::testing::ValuesIn(kClocks),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A saved online name once left out a draw of the random source that a replay's re-run
// (with no saved names) made: the whole track after it differed.
TEST_F(ReplayScenario, SavedOnlineNamesDoNotChangeTheTrack) {
    s.Returning();
    SaveValues(s.data(), kDevice, {{"NetworkNamePlay", "Ann"}, {"NetworkNameRoom", "Annex"}});
    s.Play(60, "", kClocks[1], {"--autoplay", "--seed", "4"});
    const auto replays = Replays(s.data());
    ASSERT_EQ(replays.size(), 1u);
    ExpectVerifies(replays.back());
}

// Each edit of a real replay: the file still reads, but the run no longer verifies.
struct Tamper {
    const char* name;
    std::function<void(ReplayFile&)> edit;
};

const Tamper kTampers[] = {
    {"ScoreRaised", [](ReplayFile& f) { f.result.score += 1; }},
    {"ScoreLastDigit",
     [](ReplayFile& f) { f.result.score = std::nextafter(f.result.score, 1e9f); }},
    {"CoinsAdded", [](ReplayFile& f) { f.result.coins += 1; }},
    {"DistanceChanged", [](ReplayFile& f) { f.result.distance *= 1.01f; }},
    {"EndingChanged", [](ReplayFile& f) { f.result.end = ReplayFile::End::Crash; }},
    {"AnotherSeed", [](ReplayFile& f) { f.seed += 1; }},
    {"ASwipeLater",
     [](ReplayFile& f) {
         // The first swipe, sixty frames later.
         for (auto& e : f.events)
             if (e.input.kind == InputEvent::Kind::QueueSwipe) {
                 e.frame += 60;
                 break;
             }
         std::stable_sort(f.events.begin(), f.events.end(),
                          [](const auto& a, const auto& b) { return a.frame < b.frame; });
     }},
    {"AFrameTimeChanged",
     [](ReplayFile& f) { f.frameTicks[f.frameTicks.size() / 2] += f.tickRate / 200; }},
    {"AFrameDropped",
     [](ReplayFile& f) {
         f.frameTicks.erase(f.frameTicks.begin() + 700);
         for (auto& e : f.events)
             if (e.frame >= 700) e.frame -= 1;
         f.result.frame -= 1;
     }},
    {"TutorialNotDone",
     [](ReplayFile& f) {
         for (auto& s : f.stored)
             if (s.key == "SaveGameGuide") s.text = "YES";
     }},
    {"AutoplayOff", [](ReplayFile& f) { f.settings = {{"autoplay", "false"}}; }},
    {"AnotherScreen", [](ReplayFile& f) { f.screenWidth = 720; }},
};

class TamperedReplay : public ReplayScenario, public ::testing::WithParamInterface<Tamper> {
protected:
    static void SetUpTestSuite() {
        original_ = new TempDir;
        // The autoplay player at an uneven clock, with a player's swipes and a pause mixed in.
        Session maker;
        maker.Returning();
        maker.Play(40,
                   "20.0 swipe left\n25.0 swipe right\n" + Click(30.0, kPause) +
                       Click(30.5, kResume),
                   kClocks[3], {"--autoplay", "--seed", "3"});
        const auto replays = Replays(maker.data());
        ASSERT_EQ(replays.size(), 1u);
        std::filesystem::copy_file(replays.back(), original_->path() + "/run.zrpl");
    }
    static void TearDownTestSuite() {
        delete original_;
        original_ = nullptr;
    }
    static inline TempDir* original_ = nullptr;
};

TEST_P(TamperedReplay, DoesNotVerify) {
    const std::string original = original_->path() + "/run.zrpl";
    ASSERT_TRUE(std::filesystem::exists(original));
    ReplayFile f = Read(original);
    GetParam().edit(f);
    std::string error;
    const std::string bytes = f.Encode(&error);
    ASSERT_FALSE(bytes.empty()) << error;
    const std::string path = s.dir.path() + "/tampered.zrpl";
    ASSERT_EQ(ReplayFile::Save(path, bytes), "");
    auto v = Verify(path);
    EXPECT_EQ(v.status, 1) << v.out << v.err;
    EXPECT_NE(v.out.find("\nno match\n"), std::string::npos) << v.out;
}

// The untouched replay, read and written again the same way, still verifies.
TEST_F(TamperedReplay, UntouchedStillVerifies) {
    ReplayFile f = Read(original_->path() + "/run.zrpl");
    const std::string path = s.dir.path() + "/same.zrpl";
    ASSERT_EQ(ReplayFile::Save(path, f.Encode()), "");
    ExpectVerifies(path);
}

void PrintTo(const Tamper& t, std::ostream* os) {
    *os << t.name;
}

INSTANTIATE_TEST_SUITE_P(Edits, TamperedReplay, ::testing::ValuesIn(kTampers),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Files that are no replay of this game: status 2 and the reason, nothing played.
TEST_F(ReplayScenario, ABadFileIsRefusedWithItsReason) {
    const std::pair<std::string, std::string> files[] = {
        {"garbage", "this is not a replay at all, just some text"},
        {"empty", ""},
        {"future", std::string("ZRPL\x09\x00\x00\x00", 8) + std::string(8, '\0')},
    };
    for (const auto& [name, bytes] : files) {
        auto v = Verify(s.dir.File(name + ".zrpl", bytes));
        EXPECT_EQ(v.status, 2) << name << ": " << v.out;
        EXPECT_NE(v.err.find(name + ".zrpl: "), std::string::npos) << v.err;
    }
    auto missing = Verify(s.dir.path() + "/none.zrpl");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
    auto both = RunGame({"--verify", "a", "--replay", "b"});
    EXPECT_EQ(both.status, 2);
    auto withInput = RunGame({"--verify", s.dir.File("x.zrpl", "x"), "--input", "y"});
    EXPECT_EQ(withInput.status, 2);
    auto badClock = RunGame({"--headless", "--frame-time", "0.5"});
    EXPECT_EQ(badClock.status, 2);
    EXPECT_NE(badClock.err.find("0.001 to 0.25"), std::string::npos) << badClock.err;
}

}  // namespace
