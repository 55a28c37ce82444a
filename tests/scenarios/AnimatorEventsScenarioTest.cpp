#include <gtest/gtest.h>

#include "GameProcess.h"

namespace {

// Both scenes load their animators, hidden dialogs and pages included, and each is checked
// against its object as its scene loads: a clip calling a method that no behaviour of its
// object answers is an error on standard error, naming the clip and the method.
TEST(AnimatorEventsScenario, EveryAnimatorOfBothScenesHasTheMethodsItsClipsCall) {
    TempDir dir;
    auto run = RunGame(
        {"--headless", "--data-dir", dir.path() + "/data", "--seconds", "8", "--dump-state"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.State()["scene"], "MainGame") << "both scenes were loaded";
    EXPECT_EQ(run.err.find("no behaviour of the object answers"), std::string::npos) << run.err;
}

}  // namespace
