#include <gtest/gtest.h>

#include "GameProcess.h"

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
    };
    for (auto& c : cases) {
        auto input = dir.File("input.txt", c.script);
        auto run = RunGame({"--headless", "--data-dir", dir.path() + "/data", "--frames", "5",
                            "--input", input});
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.script << run.err;
    }
}

TEST(StartupScenario, ClickOnAMissingObjectIsAnError) {
    TempDir dir;
    auto input = dir.File("input.txt", "0.1 click /Canvas/Nothing/Here\n");
    auto run = RunGame({"--headless", "--data-dir", dir.path() + "/data", "--seconds", "1",
                        "--input", input});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not an active object"), std::string::npos) << run.err;
}

TEST(StartupScenario, BadSettingsAndProfilesAreRefused) {
    TempDir dir;
    auto config = dir.File("zarvel.toml", "no-such-key = 1\n");
    auto run = RunGame({"--headless", "--config", config, "--frames", "1"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown setting"), std::string::npos) << run.err;
    run = RunGame({"--headless", "--data-dir", dir.path(), "--profile", "../evil", "--frames", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("profile"), std::string::npos) << run.err;
}

}  // namespace
