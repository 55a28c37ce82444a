// A replay of the game in its window (under a virtual display): the window's own uneven
// frame clock, drawing and sound, re-run headless to the same result.
#include <gtest/gtest.h>

#include <string>

#include "GameProcess.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayFolder.h"

namespace {

using zarvel::platform::ReplayFile;

TEST(ReplayWindowScenario, AWindowedRunReRunsHeadlessToTheSameResult) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    // Its own first display number, so that it never races another xvfb test for one.
    auto run = RunProgram({"xvfb-run", "-a", "-n", "160", ZARVEL_BINARY, "--autoplay", "--seconds", "30",
                           "--data-dir", data, "--device-id", "Window1", "--seed", "2",
                           "--dump-state"},
                          {"ALSOFT_DRIVERS=null"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto state = run.State();
    const auto replays = zarvel::platform::ReplayFolder(data + "/replays").List();
    ASSERT_FALSE(replays.empty());
    ReplayFile f;
    ASSERT_EQ(ReplayFile::Load(replays.back(), f), "");
    EXPECT_EQ(f.tickRate, 10000u) << "the window's clock, to a tenth of a millisecond";
    EXPECT_EQ(f.result.score, state["Modules"]["scorePlayer"].get<float>());
    EXPECT_EQ(f.result.coins, state["Modules"]["coinPlayer"].get<int>());
    for (const auto& path : replays) {
        auto v = RunGame({"--verify", path});
        EXPECT_EQ(v.status, 0) << v.out << v.err;
        EXPECT_NE(v.out.find("\nmatch\n"), std::string::npos) << v.out;
    }
}

}  // namespace
