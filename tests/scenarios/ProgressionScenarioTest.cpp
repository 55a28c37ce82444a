// Missions, the mystery box, the free rewards and the first-run bonus through the real
// game, headless, by click paths; the web service is a loopback fixture of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "SavedValues.h"
#include "lang/AllLanguages.h"
#include "platform/http/LoopbackServer.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {

using zarvel::platform::PlayerPrefs;

constexpr const char* kDevice = "ProgTest01";
// The menu asks the service for its offers; they must be in before the tap.
constexpr const char* kTap = "3.5 settle\n4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n";

class ProgressionScenario : public ::testing::Test {
protected:
    void SetUp() override {
        auto answer = [this](const char* script) {
            // The body is looked up at each request, so a test can call Serve after the handlers
            // are in place. A path with no reply set yet answers with an empty body.
            server.server.Post(script,
                               [this, script](const httplib::Request&, httplib::Response& res) {
                                   std::lock_guard lock(mutex);
                                   res.set_content(replies[script], "text/plain");
                               });
        };
        for (const char* script : {"/GetMissions.php", "/GetChallenge.php", "/PostScoreZarvel.php",
                                   "/GetScoreCountryZarvel.php"})
            answer(script);
        Serve("/PostScoreZarvel.php", "Done");
        Serve("/GetChallenge.php", "null");
    }
    void Serve(const std::string& script, const std::string& body) {
        // Requests are answered on the server's side while the test thread sets replies, so both
        // take the mutex.
        std::lock_guard lock(mutex);
        replies[script] = body;
    }
    std::string data() const { return dir.path() + "/data"; }
    nlohmann::json Run(double seconds, const std::string& script,
                       const std::vector<std::string>& extra = {}) {
        // Each call is a complete launch on the same data directory, so calling Run again without
        // Player in between acts as a relaunch with the progress kept. A bad exit status marks the
        // test failed but still returns the state, which may then be null.
        auto input = dir.File("input.txt", script);
        auto args = ScriptedRunArgs(data(), kDevice, seconds, input);
        args.insert(args.end(), {"--score-url", server.Url(""), "--seed", "1"});
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    // A player past the tutorial; bonusDone says whether the first-run bonus is behind too.
    void Player(bool bonusDone, const std::vector<std::pair<std::string, std::string>>& more = {}) {
        // Starts from nothing: the old data goes, a one-second launch without clicks runs, and the
        // values are saved after it so that launch cannot overwrite them. Replies set with Serve
        // are untouched.
        std::filesystem::remove_all(data());
        Run(1, "");
        auto values = more;
        values.emplace_back("SaveGameGuide", "NO");
        values.emplace_back("SaveKey", "10");
        if (bonusDone) values.emplace_back("SaveBonusWinFirst", "1;0;0");
        SaveValues(data(), kDevice, values);
    }
    // The field has to be in the dump: a const lookup does not create missing keys.
    static int Int(const nlohmann::json& s, const char* field) { return s["Modules"][field]; }

    zarvel::test::LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, std::string> replies;
    TempDir dir;
};

TEST_F(ProgressionScenario, AMissionFromTheServiceCompletesInARunAndIsNotOfferedAgain) {
    const std::string record = "41;Quvix;0;3;0;250";
    Serve("/GetMissions.php", record);
    // The first-run bonus has to be behind the player here, since its 5000 coins would meet the
    // 200-coin check below even with no reward paid.
    Player(true);
    auto run = Run(60, kTap, {"--autoplay"});
    EXPECT_EQ(run["Modules"]["dataMissionsOld"], record);
    EXPECT_EQ(run["Modules"]["dataMissionsUse"], "");
    EXPECT_GE(Int(run, "totalCoin"), 200) << "the reward is paid in the run";

    // The next menu is offered the same record again: refused, so nothing is in use.
    auto menu = Run(5, "");
    EXPECT_EQ(menu["Modules"]["dataMissionsUse"], "");
    EXPECT_EQ(menu["Modules"]["dataMissionsNew"], "");
}

bool Open(const nlohmann::json& s, const std::string& dialog) {
    for (const auto& d : s["shell"]["openDialogs"])
        if (d == dialog) return true;
    return false;
}

// With seed 1 the runner, left alone, crashes at about 10.3 s; the revive offer runs 3 s.
TEST_F(ProgressionScenario, TheFirstGameOverPaysItsBonusOnceAcrossRelaunches) {
    Player(false);
    // The crash at 10.3 s plus the 3 s offer puts the dialog up at about 13.3 s. The first run
    // stops at 14.5 s, before this click is due, and so sees the dialog open; the 16 s run reaches
    // the click and has a second left for the next page.
    const std::string close = "15.0 click /Canvas/BonusFirstBox/Panel/ButtonCloseBox\n";
    auto bonus = Run(14.5, std::string(kTap) + close);
    EXPECT_TRUE(Open(bonus, "BonusFirstBox")) << bonus["shell"]["openDialogs"];
    EXPECT_EQ(Int(bonus, "bonusFirst"), 1);
    EXPECT_GE(Int(bonus, "totalCoin"), 5000);
    EXPECT_EQ(bonus["Modules"]["listSkisUnlock"], nlohmann::json::array({"001", "002"}));

    // Wiping the data replays the same first game over, this time as far as closing the dialog.
    Player(false);
    auto closed = Run(16, std::string(kTap) + close);
    EXPECT_FALSE(Open(closed, "BonusFirstBox"));
    // The game over followed the dialog: no new best, so the rankings page.
    EXPECT_EQ(closed["shell"]["activePages"], nlohmann::json::array({"ContainAchievement"}));
    const int coins = Int(closed, "totalCoin");
    EXPECT_GE(coins, 5000);

    // Relaunched, the next run's game over is an ordinary one.
    auto again = Run(16, kTap);
    EXPECT_FALSE(Open(again, "BonusFirstBox"));
    EXPECT_EQ(again["shell"]["activePages"], nlohmann::json::array({"ContainAchievement"}));
    // The run may pick up some coins of its own, so the check is on the gain: a second bonus would
    // add at least 5000.
    EXPECT_LT(Int(again, "totalCoin") - coins, 5000);
    EXPECT_EQ(again["Modules"]["listSkisUnlock"], nlohmann::json::array({"001", "002"}));
}

TEST_F(ProgressionScenario, AFreeKeyAfterAWatchedVideoThenTheCooldown) {
    Player(true);
    // The last free key long ago.
    ASSERT_EQ(PlayerPrefs::Open(data()), "");
    // Writes the time as six separate values, 2020-01-01 01:01:01, far enough back for the wait to
    // be over.
    for (const char* part : {"Year", "Month", "Day", "Hour", "Minute", "Second"})
        PlayerPrefs::SetInt(std::string("GetKey") + part, std::string(part) == "Year" ? 2020 : 1);
    // The store is closed in this process before the game opens it in its own, and opened again
    // after the run to read what the game wrote.
    PlayerPrefs::Close();
    const std::string view = "/Canvas/GetKeysBox/Panel/ButtonViewAds";
    // The first press at 4.5 s earns the key; the second, at 15.0 s, falls into the new cooldown.
    // From the 10 keys Player saves, the total must be 11, where a second reward would make it 12.
    auto s = Run(16, "4.0 click /Canvas/ContainUIMenu/ButtonKey\n4.5 click " + view +
                         "\n15.0 click " + view + "\n");
    EXPECT_TRUE(Open(s, "GetKeysBox"));
    EXPECT_EQ(Int(s, "totalKey"), 11) << "one key for the one video; the second press waits";
    EXPECT_EQ(s["Modules"]["itemBonusViewAds"], "Key");
    ASSERT_EQ(PlayerPrefs::Open(data()), "");
    EXPECT_GT(PlayerPrefs::GetInt("GetKeyYear", 0), 2020) << "the cooldown started again";
    PlayerPrefs::Close();
    EXPECT_EQ(s["shell"]["visibleTexts"]["/Canvas/GetKeysBox/Panel/ButtonViewAds/Text"],
              zarvel::AllLanguages::menuPleaseWait[0]);
}

TEST_F(ProgressionScenario, TheWordShowsAsTheRunStartsAndGoesAfterAMoment) {
    // Replaces the "null" challenge from SetUp; the word in the third field is what the run splits
    // into letters.
    Serve("/GetChallenge.php", "9;Quvix;RUN;1;2,3");
    const std::string letters = "/Canvas/ContainUIPlay/PanelChallenge/Content/Text";
    Player(true);
    // The dump shows just the moment a run ends, so two runs sample two moments: 3 s and 5.5 s
    // after the tap. The later one still ends before the crash at about 10.3 s, so a game over is
    // not what hides the word.
    auto start = Run(7.0, kTap);
    EXPECT_EQ(start["Modules"]["dataChallengeUse"], "9;Quvix;RUN;1;2,3");
    EXPECT_EQ(start["Modules"]["listTextRequire"], nlohmann::json::array({"R", "U", "N"}));
    EXPECT_TRUE(start["shell"]["visibleTexts"].contains(letters)) << start["shell"]["visibleTexts"];
    // Resetting the player makes the second run start from the same state as the first, leaving
    // its length as the difference.
    Player(true);
    auto later = Run(9.5, kTap);
    EXPECT_FALSE(later["shell"]["visibleTexts"].contains(letters));
}

}  // namespace
