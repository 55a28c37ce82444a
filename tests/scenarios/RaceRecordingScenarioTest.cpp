// The real game, headless and in this process: a recorded run that a race ends. The
// winner's run is stopped (HeroController.SetStopGame) and the loser's crash cancels the
// room instead of offering a revive; both stop the recording, whose video can be shared.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GameBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/recording/ScreenRecorder.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "services/Recorder.h"
#include "state/Modules.h"
#include "support/TempDir.h"

namespace zarvel::test {
namespace {

class RaceRecordingScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // The videos go to this test's own home.
        const char* home = std::getenv("HOME");
        if (home) oldHome = home;
        setenv("HOME", dir.path().c_str(), 1);
        platform::ScreenRecorder::Install().realTime = false;
        std::string err;
        ASSERT_TRUE(bench::Boot(dir.path() + "/data", false, err)) << err;
        ASSERT_TRUE(bench::StartRun(err)) << err;
        hero = bench::Runner();
        page = PageMainGame::Current();
        rec = Recorder::Instance;
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(rec, nullptr);
        ASSERT_TRUE(rec->enabled());
        // The player presses the record button.
        page->ButtonRecord();
        bench::Frames(30);
        ASSERT_TRUE(rec->isRecording());
        ASSERT_EQ(page->statusRecord, 1);
    }
    void TearDown() override {
        Modules::startViewOnline = false;
        platform::Engine::Shutdown();
        platform::PlayerPrefs::Close();
        if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
    }
    void ExpectStopped() {
        bench::Frames(10);
        EXPECT_FALSE(rec->isRecording());
        EXPECT_FALSE(rec->isPaused());
        EXPECT_EQ(page->statusRecord, 0);
        EXPECT_TRUE(rec->isAvailableVideo) << "the race's video waits to be shared";
    }
    TempDir dir;
    std::string oldHome;
    HeroController* hero = nullptr;
    PageMainGame* page = nullptr;
    Recorder* rec = nullptr;
};

TEST_F(RaceRecordingScenario, TheWinnersStoppedRunStopsItsRecording) {
    Modules::startViewOnline = true;
    hero->SetStopGame();
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
    ExpectStopped();
}

TEST_F(RaceRecordingScenario, TheLosersCrashStopsItsRecordingWithoutAReviveOffer) {
    Modules::startViewOnline = true;
    Modules::statusGame = StatusGame::over;  // crashed; the revive dialog would come now
    hero->ShowBoxSaveMe();
    ExpectStopped();
    EXPECT_FALSE(Modules::mesSaveMeBox && Modules::mesSaveMeBox.get()->activeSelf())
        << "races have no revive";
}

}  // namespace
}  // namespace zarvel::test
