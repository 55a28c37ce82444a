// Runs of the real game, headless, through crashes, the revive dialog and the game over.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "SavedValues.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace {

constexpr const char* kDevice = "CrashTest1";
constexpr const char* kTap = "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n";

class CrashScenario : public ::testing::Test {
protected:
    std::string data() const { return dir.path() + "/data"; }
    nlohmann::json Run(double seconds, const std::string& script,
                       const std::vector<std::string>& extra = {},
                       const std::vector<std::string>& env = {}) {
        auto input = dir.File("input.txt", script);
        auto args = ScriptedRunArgs(data(), kDevice, seconds, input);
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = RunGame(args, env);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    void Save(const std::vector<std::pair<std::string, std::string>>& values) {
        SaveValues(data(), kDevice, values);
    }
    std::string Load(const std::string& key) { return LoadValue(data(), kDevice, key); }
    // A player who has done the tutorial and had the first-run bonus, with keys for revives.
    void TutorialDone(const std::vector<std::pair<std::string, std::string>>& more = {}) {
        std::filesystem::remove_all(data());
        Run(1, "");
        auto values = more;
        values.emplace_back("SaveGameGuide", "NO");
        values.emplace_back("SaveKey", "10");
        values.emplace_back("SaveBonusWinFirst", "1;0;0");  // the first-run bonus is behind
        Save(values);
    }
    TempDir dir;
};

constexpr const char* kRevive = "/Canvas/MesSaveMeBox/PanelSaveMe/ButtonSaveMe";

std::string Click(double at, const char* path) {
    return std::to_string(at) + " click " + path + "\n";
}

// With seed 1 the runner, left alone in the middle lane, runs into a low barrier at about
// 10.3 s; after a revive at 12 s the next crash comes at about 16.8 s, the third (after a
// ride over a train by its ramp) at about 21.8 s under a high barrier.
TEST_F(CrashScenario, FrontalCrashOffersRevivesThatDoubleInPrice) {
    const std::string script = std::string(kTap) + Click(12.0, kRevive) + Click(18.5, kRevive);
    TutorialDone();
    auto crashed = Run(11.5, script);
    EXPECT_EQ(crashed["Modules"]["statusGame"], "over");
    EXPECT_EQ(crashed["run"]["typeDie"], "front");
    EXPECT_EQ(crashed["hero"]["statusHero"], "fallA");
    EXPECT_EQ(crashed["run"]["saveMe"]["shown"], true);
    EXPECT_EQ(crashed["run"]["saveMe"]["price"], 1);
    EXPECT_LE(crashed["run"]["saveMe"]["stepsLeft"].get<int>(), 150) << "3 s of 0.02 s steps";
    EXPECT_EQ(crashed["shell"]["visibleTexts"]["/Canvas/MesSaveMeBox/PanelSaveMe/TextSaveMe"],
              "Save me!");

    TutorialDone();
    auto revived = Run(12.5, script);
    EXPECT_EQ(revived["Modules"]["statusGame"], "play");
    EXPECT_EQ(revived["Modules"]["totalKey"], 9);
    EXPECT_EQ(revived["Modules"]["distanceEnemy"], 2) << "the chaser falls back";
    EXPECT_EQ(revived["hero"]["numberLaneOld"], 0);
    EXPECT_EQ(revived["hero"]["statusHero"], "run");
    const double scoreAtRevive = revived["Modules"]["scorePlayer"].get<double>();

    TutorialDone();
    auto running = Run(15.5, script);
    EXPECT_EQ(running["Modules"]["statusGame"], "play") << "the barriers around were cleared";
    EXPECT_GT(running["Modules"]["scorePlayer"].get<double>(), scoreAtRevive);

    TutorialDone();
    auto second = Run(18.2, script);
    EXPECT_EQ(second["run"]["saveMe"]["shown"], true);
    EXPECT_EQ(second["run"]["saveMe"]["price"], 2);

    TutorialDone();
    auto third = Run(23.5, script);
    EXPECT_EQ(third["Modules"]["totalKey"], 7);
    EXPECT_EQ(third["run"]["saveMe"]["shown"], true);
    EXPECT_EQ(third["run"]["saveMe"]["price"], 4);
}

TEST_F(CrashScenario, AnExpiredOfferEndsTheRunAndTheNextRunStarts) {
    // A new best opens the end-of-run page.
    const std::string script =
        std::string(kTap) + "16.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n";
    TutorialDone({{"SaveScore", "5"}});
    auto over = Run(15.0, script);
    EXPECT_EQ(over["shell"]["activePages"], nlohmann::json::array({"ContainHighScore"}));
    const int coins = over["Modules"]["totalCoin"];
    EXPECT_GT(coins, 0) << "the run's coins are banked";
    const double best = over["Modules"]["totalScore"];
    EXPECT_GT(best, 5.0) << "a new best";
    EXPECT_EQ(Load("SaveCoin"), std::to_string(coins));
    EXPECT_EQ(Load("SaveScore"), std::to_string(std::lround(best)));

    // A relaunch reads them back. Without a new best the run ends on the rankings page,
    // whose PLAY starts the next run.
    auto relaunch = Run(1, "");
    EXPECT_EQ(relaunch["Modules"]["totalCoin"], coins);
    EXPECT_DOUBLE_EQ(relaunch["Modules"]["totalScore"].get<double>(), double(std::lround(best)));

    TutorialDone();
    TutorialDone();
    auto next = Run(18.5, std::string(kTap) + "16.0 click /ContainAchievement/Canvas/ButtonPlay\n");
    EXPECT_EQ(next["Modules"]["statusGame"], "play");
    EXPECT_EQ(next["Modules"]["coinPlayer"], 0) << "a new run counts from zero";
    EXPECT_EQ(next["Modules"]["timeSaveMe"], 0) << "revives cost 1 key again";
}

TEST_F(CrashScenario, ATapOutsideTheDialogDeclinesTheRevive) {
    TutorialDone();
    auto s = Run(12.5, std::string(kTap) + Click(12.0, "/Canvas/MesSaveMeBox/PanelOutside"));
    EXPECT_EQ(s["Modules"]["statusGame"], "over");
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainAchievement"}));
    EXPECT_EQ(s["Modules"]["totalKey"], 10);
    EXPECT_EQ(s["run"]["saveMe"]["shown"], false);
}

TEST_F(CrashScenario, TheHoverboardAbsorbsOneCrash) {
    const std::string script = std::string(kTap) + "8.0 doubletap\n";
    TutorialDone();
    auto riding = Run(9.0, script);
    EXPECT_EQ(riding["Modules"]["useSkis"], true);
    EXPECT_TRUE(riding["run"]["powerUps"].contains("hoverboard"));
    EXPECT_EQ(riding["Modules"]["totalSkis"], 4);
    TutorialDone();
    auto after = Run(11.5, script);
    EXPECT_EQ(after["Modules"]["statusGame"], "play") << "the barrier cost the board, not the run";
    EXPECT_EQ(after["Modules"]["useSkis"], false);
    EXPECT_FALSE(after["run"]["powerUps"].contains("hoverboard"));
    EXPECT_EQ(after["run"]["typeDie"], nullptr);
}

}  // namespace

namespace {

TEST_F(CrashScenario, TheFirstRunsTutorialEndsThroughTheHeadStartButton) {
    // A new player: the tutorial run, three head starts in stock.
    const std::string script = std::string(kTap) +
                               "7.5 swipe left\n8.3 swipe right\n9.1 swipe up\n10.3 swipe down\n"
                               "11.5 doubletap\n" +
                               Click(12.5, "/Canvas/ContainUIPlay/ContainButtonBuy/headStart");
    auto guide = Run(12.2, script);
    EXPECT_EQ(guide["Modules"]["gameGuide"], "YES");
    EXPECT_EQ(guide["Modules"]["stepGuide"], 5);
    EXPECT_EQ(guide["Modules"]["scorePlayer"].get<double>(), 0.0) << "no score in the tutorial";
    std::filesystem::remove_all(data());
    auto s = Run(16, script);
    EXPECT_EQ(s["Modules"]["gameGuide"], "NO");
    EXPECT_EQ(s["Modules"]["totalHeadStart"], 2);
    EXPECT_EQ(s["Modules"]["statusGame"], "play");
    EXPECT_GT(s["Modules"]["scorePlayer"].get<double>(), 0.0) << "the run counts score now";
    EXPECT_EQ(Load("SaveGameGuide"), "NO");
}

}  // namespace

namespace {

// Every draw of the run comes from the seeded source: the same seed gives the same track,
// different seeds different tracks.
TEST_F(CrashScenario, TheSeedDecidesTheTrack) {
    std::vector<std::string> tracks;
    for (const char* seed : {"1", "2", "3", "1"}) {
        TutorialDone();
        auto s = Run(45, "", {"--seed", seed, "--autoplay"});
        tracks.push_back(s["track"].dump() + " " + s["Modules"]["scorePlayer"].dump());
    }
    EXPECT_EQ(tracks[0], tracks[3]) << "the same seed, the same run";
    EXPECT_FALSE(tracks[0] == tracks[1] && tracks[1] == tracks[2]) << tracks[0];
}

}  // namespace

namespace {

TEST_F(CrashScenario, ADamagedStockOrLevelReadsAsItsDefault) {
    TutorialDone({{"SaveLevelMagnet", "abc"},
                  {"SaveLevelRocket", "99"},
                  {"SaveLevelPower", "4"},
                  {"SaveSkis", "-3"},
                  {"SaveHeadStart", "12x"},
                  {"SaveScoreBooster", "2"}});
    auto s = Run(1, "");
    EXPECT_EQ(s["Modules"]["levelUpgradeMagnet"], 0);
    EXPECT_EQ(s["Modules"]["levelUpgradeRocket"], 0) << "above the top level";
    EXPECT_EQ(s["Modules"]["levelUpgradePower"], 4);
    EXPECT_EQ(s["Modules"]["totalSkis"], 5);
    EXPECT_EQ(s["Modules"]["totalHeadStart"], 3);
    EXPECT_EQ(s["Modules"]["totalScoreBooster"], 2);
    EXPECT_EQ(s["Modules"]["totalKey"], 10);
}

// Without the keys a revive costs, the too-few-keys dialog says what it needs; cancel ends
// the run.
TEST_F(CrashScenario, TooFewKeysOpenTheBuyKeysDialog) {
    TutorialDone();
    Save({{"SaveKey", "0"}});
    auto shown = Run(12.5, std::string(kTap) + Click(12.0, kRevive));
    EXPECT_EQ(shown["shell"]["openDialogs"], nlohmann::json::array({"MesNotEnoughKey"}));
    EXPECT_EQ(shown["shell"]["visibleTexts"]["/Canvas/MesNotEnoughKey/Panel/TextNeedKeys"],
              "NEED KEYS: 1");
    TutorialDone();
    Save({{"SaveKey", "0"}});
    auto ended = Run(13.5, std::string(kTap) + Click(12.0, kRevive) +
                               Click(13.0, "/Canvas/MesNotEnoughKey/Panel/ButtonCancel"));
    EXPECT_EQ(ended["shell"]["openDialogs"], nlohmann::json::array());
    EXPECT_NE(ended["Modules"]["statusGame"], "play");
    EXPECT_EQ(ended["Modules"]["totalKey"], 0);
}

// The very first game over pays its one-time bonus whichever way the run ends: declined in
// the too-few-keys dialog, or with too few keys for its "buy" button.
TEST_F(CrashScenario, TheFirstGameOverThroughTheBuyKeysDialogPaysTheFirstRunBonus) {
    for (const char* button : {"ButtonCancel", "ButtonApply"}) {
        TutorialDone();
        Save({{"SaveKey", "0"}, {"SaveBonusWinFirst", "0;0;0"}});
        auto s = Run(13.5, std::string(kTap) + Click(12.0, kRevive) +
                               Click(13.0, (std::string("/Canvas/MesNotEnoughKey/Panel/") + button)
                                               .c_str()));
        EXPECT_EQ(s["shell"]["openDialogs"], nlohmann::json::array({"BonusFirstBox"})) << button;
        EXPECT_EQ(s["Modules"]["bonusFirst"], 1) << button;
    }
}

// A run being recorded stops recording at the crash; the revive dialog offers its video.
// (Drawing, so that the recorder has frames: the run takes a screenshot at its end.)
TEST_F(CrashScenario, TheReviveDialogOffersTheRunsVideo) {
    TutorialDone();
    auto s = Run(
        12.5, std::string(kTap) + "8.0 click /Canvas/ContainUIPlay/ButtonRecord\n",
        {"--screenshot", std::getenv("ZARVEL_SHOT_DIR")
                             ? std::string(std::getenv("ZARVEL_SHOT_DIR")) + "/run-revive-share.png"
                             : dir.path() + "/shot.png"},
        {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "HOME=" + dir.path()});
    EXPECT_EQ(s["run"]["saveMe"]["shown"], true);
    EXPECT_EQ(s["recording"]["statusRecord"], 0);
    EXPECT_EQ(s["recording"]["recording"], false);
    EXPECT_EQ(s["recording"]["availableVideo"], true);
    EXPECT_EQ(s["shell"]["visibleTexts"]["/Canvas/MesSaveMeBox/ButtonShareVideo/Text"],
              "SHARE VIDEO");
}

}  // namespace
