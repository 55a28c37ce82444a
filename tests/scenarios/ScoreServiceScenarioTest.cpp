// The game against the real score service (zarvel-score on SQLite, started by the test):
// the best score of a run is posted, signed, and shown on the world and country boards;
// the day's mission is served by the same service.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "GameProcess.h"
#include "online/SealedPrefs.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/replay/ReplayFile.h"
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
        Seed();
    }
    // A first launch of the profile (none: the main one), then the store of a player who
    // has seen the guide, with a best score of 5.
    void Seed(const std::vector<std::string>& profile = {}) {
        Run(0.5, "", profile);
        const std::string store = profile.empty() ? data() : data() + "/profiles/" + profile[1];
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(store), "");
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
    // A launch that posts from the menu (the rival list) and later opens the rankings
    // page from the menu, which posts again; the page's post answered by the end.
    nlohmann::json RunToRankings(const std::vector<std::string>& extra = {}) {
        return Run(45.0, "25.0 click /Canvas/ContainUIMenu/ButtonTopRun\n", extra);
    }
    // The service's world board, rows of name;avatar;score.
    std::vector<std::string> WorldBoard() {
        zarvel::score::test::FormClient client(service.Port());
        const auto reply =
            client.Post("/GetScoreZarvel.php", {{"table", "useZarvel"}, {"limit", "30"}});
        std::vector<std::string> rows;
        size_t start = 0;
        while (start < reply.body.size() && reply.body != "null") {
            const size_t end = reply.body.find('\n', start);
            rows.push_back(reply.body.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return rows;
    }
    nlohmann::json Run(double seconds, const std::string& script = "",
                       const std::vector<std::string>& extra = {}) {
        auto args = ScriptedRunArgs(data(), kDevice, seconds, dir.File("input.txt", script));
        // The same service answers the links of the game (share, rating, privacy).
        args.insert(args.end(), {"--score-url", Url(), "--link-url", Url()});
        args.insert(args.end(), extra.begin(), extra.end());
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

// With the game itself as the service's verifier: the post made as the run that set the
// best ends brings that run's replay, the service re-runs it, the score reaches the
// verified board, and the rankings page shows it with its tick.
TEST_F(ScoreServiceScenario, TheBestRunIsVerifiedAndTickedOnTheRankings) {
    ASSERT_EQ(service.Stop(), 0) << service.Log();
    ASSERT_TRUE(service.Start(
        dir.path(),
        {"--db", "sqlite:" + dir.path() + "/score.sqlite3", "--content", ZARVEL_SCORE_CONTENT_DIR,
         "--verifier",
         std::string(zarvel::platform::ReplayFile::GameVersion()) + "=" + ZARVEL_BINARY}))
        << service.Log();
    auto s = Run(45.0,
                 "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
                 "16.0 click /ContainHighScore/Canvas/ButtonTapToContinue\n");
    const long best = std::lround(s["Modules"]["totalScore"].get<double>());
    ASSERT_GT(best, 5) << "a new best";
    // The verifier settles in its own time: the test waits for its verdict (a guard of
    // five minutes only keeps a lost claim from hanging the suite).
    zarvel::score::test::FormClient client(service.Port());
    std::string verified;
    for (int guard = 0; guard < 3000; ++guard) {
        verified = client
                       .Post("/GetScoreZarvel.php",
                             {{"table", "useZarvel"}, {"limit", "30"}, {"verified", "only"}})
                       .body;
        if (verified != "null" || service.Log().find("): refused") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(verified, "No name;Null;" + std::to_string(best) + ";1\n") << service.Log();
    // The next opening of the rankings shows the tick beside the verified best.
    const auto page = RunToRankings()["rankings"];
    EXPECT_EQ(ScoreOf(page["world"], "No name"), std::to_string(best) + " \u2713") << page;
}

TEST_F(ScoreServiceScenario, TwoProfilesOfOneMachineAndUserAreTwoPlayers) {
    const auto first = RunToRankings();
    EXPECT_TRUE(first["rankings"]["statusPost"]) << service.Log();
    // The same machine, user and device id, another profile: a player of its own, whose
    // key is not refused as the first one's.
    Seed({"--profile", "second"});
    const auto second = RunToRankings({"--profile", "second"});
    EXPECT_TRUE(second["rankings"]["statusPost"]) << service.Log();
    const auto board = WorldBoard();
    EXPECT_EQ(board.size(), 2u) << service.Log();
    // And each goes on posting as itself.
    EXPECT_TRUE(RunToRankings()["rankings"]["statusPost"]) << service.Log();
    EXPECT_TRUE(RunToRankings({"--profile", "second"})["rankings"]["statusPost"]) << service.Log();
    EXPECT_EQ(WorldBoard().size(), 2u);
}

TEST_F(ScoreServiceScenario, APlayerWhoLostTheLocalKeyPostsAgainAsANewPlayer) {
    struct Loss {
        const char* what;
        std::function<void()> lose;
    };
    const Loss losses[] = {
        // The data directory moved without the installation's key, or that file lost:
        // the sealed signing key cannot be opened.
        {"installation key lost",
         [this] { std::filesystem::remove(data() + "/" + zarvel::SealedPrefs::kKeyFile); }},
        // The store started over.
        {"store made anew",
         [this] {
             std::filesystem::remove_all(data());
             Seed();
         }},
    };
    size_t players = 0;
    for (const Loss& loss : losses) {
        if (players == 0) {
            EXPECT_TRUE(RunToRankings()["rankings"]["statusPost"]) << service.Log();
            ++players;
        }
        loss.lose();
        // The old record stays as it was, unclaimed; the profile is a new player.
        const auto after = RunToRankings();
        EXPECT_TRUE(after["rankings"]["statusPost"]) << loss.what << "\n" << service.Log();
        EXPECT_EQ(WorldBoard().size(), ++players) << loss.what;
        EXPECT_TRUE(RunToRankings()["rankings"]["statusPost"]) << loss.what;
    }
}

TEST_F(ScoreServiceScenario, AProfileLockedOutByAnotherKeyTakesAFreshId) {
    // The device id holds another installation's key, as older versions left a second
    // profile: its key was refused under the device id.
    EXPECT_TRUE(RunToRankings()["rankings"]["statusPost"]) << service.Log();
    Seed({"--profile", "locked"});
    ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data() + "/profiles/locked"), "");
    zarvel::SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
    zarvel::SaveLoadData::DeleteVar("SaveScoreKeySealed");
    zarvel::SaveLoadData::DeleteVar("SaveScorePlayer");
    zarvel::SaveLoadData::SaveData("SaveScoreKey", std::string(64, 'e'), true);
    zarvel::SaveLoadData::SaveData("SaveScoreKeyKnown", "0", true);
    zarvel::platform::PlayerPrefs::Close();
    // Its first post is refused; it takes a fresh id and the next post of the same run
    // (the rankings page's) is accepted.
    const auto run = RunToRankings({"--profile", "locked"});
    EXPECT_TRUE(run["rankings"]["statusPost"]) << service.Log();
    EXPECT_EQ(WorldBoard().size(), 2u);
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
    EXPECT_NE(page.body.find("Zarvel and your data"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<html"), std::string::npos) << page.body;
}

}  // namespace
