// The game against the real score service (zarvel-score on SQLite, started by the test):
// the best score of a run is posted, signed, and shown on the world and country boards;
// the day's mission is served by the same service.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameProcess.h"
#include "platform/prefs/PlayerPrefs.h"
#include "server/score/FormClient.h"
#include "server/score/ServiceProcess.h"
#include "state/SaveLoadData.h"

namespace {

constexpr const char* kDevice = "ScoreE2E01";

class ScoreServiceScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.Start(dir.path(), {"--db", "sqlite:" + dir.path() + "/score.sqlite3",
                                               "--content", ZARVEL_SCORE_CONTENT_DIR}))
            << service.Log();
        Run(0.5);
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        zarvel::SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
        for (auto [k, v] : {std::pair{"SaveGameGuide", "NO"},
                            {"SaveRateGame", "1"},
                            {"SaveScore", "5"},
                            {"SaveBonusWinFirst", "1;0;0"}})
            zarvel::SaveLoadData::SaveData(k, v, true);
        zarvel::platform::PlayerPrefs::Close();
    }
    std::string data() const { return dir.path() + "/data"; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(service.Port()); }
    nlohmann::json Run(double seconds, const std::string& script = "") {
        auto args = ScriptedRunArgs(data(), kDevice, seconds, dir.File("input.txt", script));
        // The same service answers the links of the game (share, rating, privacy).
        args.insert(args.end(), {"--score-url", Url(), "--link-url", Url()});
        // A real service answers in real time: the game waits for it as a player would.
        auto run = RunGame(args, {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=en_US.UTF-8"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    static std::string ScoreOf(const nlohmann::json& rows, const std::string& name) {
        if (rows.is_array())
            for (const auto& r : rows)
                if (r["name"] == name) return r["score"].get<std::string>();
        return "<missing>";
    }
    TempDir dir;
    zarvel::score::test::ServiceProcess service;
};

TEST_F(ScoreServiceScenario, TheBestScoreOfARunReachesTheWorldAndCountryBoards) {
    // Headless frames run faster than the clock: the page is left open long enough (in game
    // time) for the real service's replies to come in on a busy machine.
    auto s = Run(45.0,
                 "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
                 "16.0 click /ContainHighScore/Canvas/ButtonTapToContinue\n"
                 "43.0 click /ContainAchievement/Canvas/ButtonTopCountry\n");
    const long best = std::lround(s["Modules"]["totalScore"].get<double>());
    ASSERT_GT(best, 5) << "a new best";
    const auto& page = s["rankings"];
    // Accepted: the post carried the device's key and its signature.
    EXPECT_TRUE(page["statusPost"]) << service.Log();
    // The player has no social name yet: the service files "Null", the board shows "No
    // name".
    EXPECT_EQ(ScoreOf(page["world"], "No name"), std::to_string(best)) << page;
    EXPECT_EQ(ScoreOf(page["country"], "No name"), std::to_string(best)) << page;
}

TEST_F(ScoreServiceScenario, TheDaysMissionComesFromTheService) {
    auto s = Run(6.0);
    const std::string offer = s["Modules"]["dataMissionsNew"];
    EXPECT_FALSE(offer.empty()) << service.Log();
    int fields = 1;
    for (char c : offer) fields += c == ';';
    EXPECT_EQ(fields, 6) << offer;
    EXPECT_EQ(s["Modules"]["dataMissionsUse"], offer) << "the first offer is taken at once";
}

// The settings' privacy button opens the page the local service serves.
TEST_F(ScoreServiceScenario, ThePrivacyPageOfTheSettingsIsServed) {
    auto s = Run(6.0,
                 "4.0 click /Canvas/ContainUIMenu/ButtonSetting\n"
                 "4.5 click /Canvas/MesSetting/Panel/ButtonPrivacyPolicy\n");
    const auto& opened = s["shell"]["openedUrls"];
    ASSERT_EQ(opened.size(), 1u) << opened;
    const std::string url = opened[0];
    ASSERT_EQ(url.rfind(Url(), 0), 0u) << url << " is not on the local service";
    zarvel::score::test::FormClient client(service.Port());
    const auto page = client.Get(url.substr(Url().size()));
    EXPECT_EQ(page.status, 200) << url;
    EXPECT_NE(page.body.find("privacy policy"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<html"), std::string::npos) << page.body;
}

}  // namespace
