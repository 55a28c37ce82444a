#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "GameProcess.h"
#include "platform/app/DataDirLock.h"

namespace {

TEST(StartupScenario, MalformedInputStopsWithItsLineNumber) {
    TempDir dir;
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"# comment\n0.5 swipe sideways\n", "line 2"},
        {"0.1 tap 10\n", "line 1"},
        {"1 up\n0.5 up\n", "line 2"},
        {"abc down 1 2\n", "line 1"},
        {"0.2 click Canvas\n", "line 1"},
        {"nan tap 1 2\n", "line 1"},
        {"0.1 tap inf 2\n", "line 1"},
    };
    for (auto& c : cases) {
        auto input = dir.File("input.txt", c.script);
        auto run = RunGame(
            {"--headless", "--data-dir", dir.path() + "/data", "--frames", "5", "--input", input});
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.script << run.err;
    }
}

TEST(StartupScenario, MalformedCommandLinesStopWithAReason) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {{"--seconds", "-1"}, "--seconds"},
        {{"--frames", "-5"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--config", dir.path() + "/missing.toml"}, "no such file"},
        {{"--screen", "10x10"}, "from 64 to 8192"},
        {{"--screen", "540x960x3"}, "must be WxH"},
        {{"--seconds", "1", "--frames", "5"}, "excludes"},
        {{"--location", "91,0"}, "LAT,LON"},
        {{"--ads", "everywhere"}, "'local' or 'none'"},
        {{"--seconds", "-5"}, "positive number of seconds"},
        {{"--frames", "2.5"}, "whole number"},
        {{"--profile", "../x"}, "profile names"},
        {{"--show-page", "NoSuchPage"}, "no page named 'NoSuchPage'"},
        {{"--rooms", "nonsense"}, "'nonsense' is not HOST:PORT"},
        {{"--rooms", "127.0.0.1:8781,127.0.0.1:70000"}, "is not HOST:PORT"},
        {{"--race-start", "sideways"}, "race-start must be one of quick, lobby"},
        {{"--notifications", "pigeon"}, "notifications must be one of"},
        {{"--input", dir.path()}, "not a file"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--data-dir", data, "--frames", "2"};
        if (c.args[0] == "--seconds" || c.args[0] == "--frames") args.resize(3);
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.args[1] << ": " << run.err;
        // One short reason, not a page of digits.
        EXPECT_LT(run.err.size(), 400u) << c.args[1] << ": " << run.err;
    }
}

TEST(StartupScenario, AWindowedGameWithNoWindowSystemStopsWithAReason) {
    TempDir dir;
    // A display that nobody serves: SDL would fall back to a driver without a window.
    auto run = RunGame({"--data-dir", dir.path() + "/data", "--frames", "2"},
                       {"DISPLAY=:97", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot open a window"), std::string::npos) << run.err;
}

TEST(StartupScenario, TheLogHoldsNoDebugLinesUnlessVerbose) {
    TempDir dir;
    for (bool verbose : {false, true}) {
        const std::string data = dir.path() + (verbose ? "/loud" : "/quiet");
        std::vector<std::string> args = {"--headless", "--data-dir", data, "--autoplay",
                                         "--seconds", "40"};
        if (verbose) args.push_back("-v");
        ASSERT_EQ(RunGame(args).status, 0);
        std::ifstream log(data + "/zarvel.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("[debug]") != std::string::npos, verbose) << text;
    }
}

TEST(StartupScenario, DumpTextsPrintsEveryKeyInElevenLanguages) {
    auto run = RunGame({"--dump-texts"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto texts = nlohmann::json::parse(run.out);
    // On a non-const json, operator[] inserts null for a missing key, so presence is checked
    // before the key is read.
    ASSERT_TRUE(texts.contains("menuTapToPlay"));
    EXPECT_EQ(texts["menuTapToPlay"].size(), 11u);
    EXPECT_EQ(texts["menuTapToPlay"][1], "Побежали!");
    // This key holds seven entries, so a reader of the dump can't take eleven as the length of
    // each one.
    EXPECT_EQ(texts["heroInfoHero"].size(), 7u);
}

TEST(StartupScenario, TheLogIsAppendedAcrossRuns) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(RunGame({"--headless", "--data-dir", data, "--frames", "2"}).status, 0);
    std::ifstream log(data + "/zarvel.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    size_t starts = 0;
    // Stepping one past each hit keeps find from returning the same position again. Each run is
    // expected to log the phrase once, so a log overwritten by the second run would give 1 instead
    // of 2.
    for (size_t at = 0; (at = text.find("sound off", at)) != std::string::npos; ++at) ++starts;
    EXPECT_EQ(starts, 2u) << text;
}

TEST(StartupScenario, ClickOnAMissingObjectIsAnError) {
    TempDir dir;
    // The path is well formed, with its leading slash, so the script is accepted and the failure
    // comes from looking the object up when the click is due.
    auto input = dir.File("input.txt", "0.1 click /Canvas/Nothing/Here\n");
    auto run = RunGame(
        {"--headless", "--data-dir", dir.path() + "/data", "--seconds", "1", "--input", input});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not an active object"), std::string::npos) << run.err;
}

// Two games on one data directory would each overwrite the other's saves: the second one
// stops at once with the reason. Other directories and other profiles are not held up.
TEST(StartupScenario, ASecondGameOnTheSameDataDirectoryIsRefused) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    auto frames = [](const std::string& d, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--data-dir", d, "--frames", "5"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunGame(args);
    };
    auto refused = [](const GameRun& run) {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("another game is already running"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    };

    // A game running in real time holds the directory; it is up once its log is there.
    std::filesystem::create_directories(data);
    auto first = std::async(std::launch::async, [&] {
        return RunGame({"--headless", "--realtime", "true", "--data-dir", data, "--seconds", "10"});
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(data + "/zarvel.log") &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    refused(frames(data));
    EXPECT_EQ(frames(dir.path() + "/other").status, 0) << "another directory runs beside it";
    EXPECT_EQ(frames(data, {"--profile", "ann"}).status, 0) << "so does another profile";
    auto run = first.get();
    EXPECT_EQ(run.status, 0) << run.err;

    // Once it has ended the directory is free again; a lock the player holds otherwise, say
    // with the game open elsewhere, refuses it the same way.
    EXPECT_EQ(frames(data).status, 0);
    {
        zarvel::platform::DataDirLock held;
        ASSERT_EQ(held.Acquire(data), "");
        refused(frames(data));
    }
    EXPECT_EQ(frames(data).status, 0);
}

TEST(StartupScenario, BadSettingsAndProfilesAreRefused) {
    TempDir dir;
    auto config = dir.File("zarvel.toml", "no-such-key = 1\n");
    auto run = RunGame({"--headless", "--config", config, "--frames", "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown setting"), std::string::npos) << run.err;
    config = dir.File("zarvel.toml", "autoplay = \"maybe\"\n");
    run = RunGame({"--headless", "--config", config, "--frames", "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("zarvel.toml:1: autoplay must be one of true, false, not 'maybe'"),
              std::string::npos)
        << run.err;
    run =
        RunGame({"--headless", "--data-dir", dir.path(), "--profile", "../evil", "--frames", "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("profile"), std::string::npos) << run.err;
}

}  // namespace

namespace {

// A failed run is only recorded here, because a gtest ASSERT can't be used in a function that
// returns a value. Tests that compare fields therefore check is_object first. Passing the same
// directory again continues from the data of the previous launch.
nlohmann::json Launch(const TempDir& dir, const std::string& seed = "1") {
    auto run = RunGame({"--headless", "--data-dir", dir.path() + "/data", "--seconds", "6",
                        "--seed", seed, "--dump-state"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.State();
}

TEST(StartupScenario, EveryStartLeavesOneReminderAtItsTimeOfDay) {
    TempDir dir;
    nlohmann::json state;
    // Two launches on one directory must still leave one pending entry, so the second start may
    // not add another.
    for (int launch = 0; launch < 2; ++launch) state = Launch(dir);
    const auto& pending = state["notifications"]["pending"];
    ASSERT_EQ(pending.size(), 1u) << state["notifications"];
    EXPECT_EQ(pending[0]["id"], 1);
    EXPECT_EQ(pending[0]["title"], "Zarvel");
    const std::string due = pending[0]["due"];
    // The last eight characters are the time as HH:MM:SS, which leaves out the date that changes
    // with the day of the run. The text must hold at least eight characters, or the unsigned
    // subtraction wraps and substr throws.
    EXPECT_EQ(due.substr(due.size() - 8), "19:00:00") << due;
    EXPECT_GT(pending[0]["repeatSeconds"].get<long>(), 3 * 86400);
}

TEST(StartupScenario, FirstAndSecondLaunchReachTheMainScene) {
    TempDir dir;
    auto first = Launch(dir);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["scene"], "MainGame");
    const auto& m = first["Modules"];
    EXPECT_EQ(m["totalUseGame"], 1);
    EXPECT_EQ(m["totalKey"], 0);
    EXPECT_EQ(m["totalSkis"], 5);
    EXPECT_EQ(m["totalHeadStart"], 3);
    EXPECT_EQ(m["codeHeroUse"], "001");
    EXPECT_EQ(m["statusGame"], "menu");
    EXPECT_EQ(m["newMissions"], true);

    // The same directory is used again, so totalUseGame goes from 1 to 2.
    auto second = Launch(dir);
    EXPECT_EQ(second["Modules"]["totalUseGame"], 2);
    EXPECT_EQ(second["Modules"]["newMissions"], false) << "same day";
}

TEST(StartupScenario, TheSameSeedGivesTheSameState) {
    TempDir a, b;
    auto x = Launch(a, "42");
    auto y = Launch(b, "42");
    ASSERT_TRUE(x.is_object());
    // The reminder is timed from the wall clock, so two launches may differ by a second.
    x.erase("notifications");
    y.erase("notifications");
    // The generated online names come from the seeded source.
    EXPECT_EQ(x, y);
    // A different seed must change the names; without this check, a game that ignored its seed
    // would pass the comparison above.
    TempDir c;
    auto z = Launch(c, "43");
    EXPECT_NE(x["Modules"]["namePlayOnline"], z["Modules"]["namePlayOnline"]);
}

// Without --seed every installation and every launch draws its own values: fresh data on
// two devices, and the same device launched again, give three different pairs of generated
// online names (two equal pairs by chance: one in a million).
TEST(StartupScenario, WithoutASeedEachLaunchDrawsItsOwnNames) {
    TempDir dir;
    std::vector<std::future<GameRun>> launches;
    for (const char* device : {"SeedDeviceA", "SeedDeviceB", "SeedDeviceA"}) {
        const std::string data = dir.path() + "/data" + std::to_string(launches.size());
        launches.push_back(std::async(std::launch::async, [data, device] {
            return RunGameUnseeded({"--headless", "--data-dir", data, "--device-id", device,
                                    "--seconds", "4", "--dump-state"});
        }));
    }
    std::vector<std::pair<std::string, std::string>> names;
    for (auto& launch : launches) {
        GameRun run = launch.get();
        ASSERT_EQ(run.status, 0) << run.err;
        auto m = run.State()["Modules"];
        names.emplace_back(m["namePlayOnline"], m["nameRoomOnline"]);
    }
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i], names[j]) << "launches " << i << " and " << j << ": "
                                          << names[i].first << " " << names[i].second;
}

}  // namespace
