// The game's friends through the real friends service (zarvel-score, started by the
// test): the test plays the player's browser, reading the sign-in code the game shows
// from its log and confirming it on the service's device page.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "GameProcess.h"
#include "platform/prefs/PlayerPrefs.h"
#include "server/score/FormClient.h"
#include "server/score/GraphClient.h"
#include "server/score/ServiceProcess.h"
#include "state/SaveLoadData.h"

namespace {

using zarvel::score::test::FormClient;
using zarvel::score::test::GraphClient;

constexpr const char* kDevice = "FriendE2E1";
constexpr const char* kPlayer = "Anna Maria Smith";
constexpr const char* kPassword = "anna-secret-1";

class FriendsScenario : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.Start(dir.path(), {"--db", "sqlite:" + dir.path() + "/score.sqlite3",
                                               "--content", ZARVEL_SCORE_CONTENT_DIR}))
            << service.Log();
        // These values are the base of the sums in the tests: 100 coins before any bonus, and a
        // best score of 5, well below the 5000 of the friend added later.
        Prepare({{"SaveGameGuide", "NO"},
                 {"SaveRateGame", "1"},
                 {"SaveScore", "5"},
                 {"SaveCoin", "100"},
                 {"SaveBonusWinFirst", "1;0;0"}});
    }
    // Writes saved values from the test's own process, and closes the store again before the game
    // process opens the same directory. Call it between runs, not during one. The key is the first
    // five characters of the device id, and the game is started with that same id so that it can
    // read the values.
    void Prepare(const std::vector<std::pair<std::string, std::string>>& values) {
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        zarvel::SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
        for (const auto& [k, v] : values) zarvel::SaveLoadData::SaveData(k, v, true);
        zarvel::platform::PlayerPrefs::Close();
    }
    std::string data() const { return dir.path() + "/data"; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(service.Port()); }

    // The first log line after `from` that matches, waited for while the game runs.
    std::string AwaitLog(const std::regex& line, size_t& from, int seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream in(data() + "/zarvel.log");
            std::string text((std::istreambuf_iterator<char>(in)), {});
            std::smatch m;
            if (text.size() > from) {
                std::string rest = text.substr(from);
                if (std::regex_search(rest, m, line)) {
                    from += size_t(m.position(0) + m.length(0));
                    return m[1];
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return {};
    }
    // The browser: the code the game shows, confirmed on the device page.
    void ConfirmSignIn(size_t& from) {
        const std::string code =
            AwaitLog(std::regex(R"(sign in at http://\S+/graph/device with the code (\S+))"), from);
        ASSERT_FALSE(code.empty()) << "the game showed no sign-in code";
        auto page = FormClient(service.Port()).Get("/graph/device?user_code=" + code);
        EXPECT_EQ(page.status, 200);
        auto done = FormClient(service.Port())
                        .Post("/graph/device",
                              {{"user_code", code}, {"name", kPlayer}, {"password", kPassword}});
        EXPECT_NE(done.body.find("You are signed in. Return to the game."), std::string::npos)
            << done.body;
    }
    // The headless game in real time (the service's sign-in polls by the clock), while
    // `browser` plays the other side.
    nlohmann::json Run(double seconds, const std::string& script,
                       const std::function<void(size_t&)>& browser = {},
                       const std::vector<std::string>& moreEnv = {}) {
        auto args = ScriptedRunArgs(data(), kDevice, seconds, dir.File("input.txt", script));
        args.insert(args.end(),
                    {"--score-url", Url(), "--graph", Url() + "/graph", "--realtime", "true"});
        size_t from = 0;
        if (std::ifstream in(data() + "/zarvel.log"); in) {
            in.seekg(0, std::ios::end);
            from = size_t(in.tellg());
        }
        std::vector<std::string> env{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG=en_US.UTF-8"};
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        auto game = std::async(std::launch::async, [&] { return RunGame(args, env); });
        if (browser) browser(from);
        auto run = game.get();
        EXPECT_EQ(run.status, 0) << run.err;
        std::ifstream log(data() + "/zarvel.log");
        std::string text((std::istreambuf_iterator<char>(log)), {});
        for (const char* secret : {"device_code", "Bearer", "access_token"})
            EXPECT_EQ(text.find(secret), std::string::npos) << "the log names " << secret;
        return run.State();
    }
    // A friend of the player with a score on the service, made through an invitation.
    void AddFriend(const std::string& name, long long score) {
        GraphClient graph(service.Port());
        auto anna = graph.SignIn(kPlayer, kPassword);
        ASSERT_TRUE(anna);
        auto request =
            graph.Post("/graph/me/apprequests",
                       {{"message", "m"}, {"title", "t"}, {"max_recipients", "5"}}, anna->token);
        const std::string id = request.Text("request");
        ASSERT_FALSE(id.empty()) << request.body;
        ASSERT_EQ(graph.AcceptInvite(id, name, "friend-pass-1").status, 200);
        auto friendSession = graph.SignIn(name, "friend-pass-1");
        ASSERT_TRUE(friendSession);
        ASSERT_EQ(
            graph.Post("/graph/me/scores", {{"score", std::to_string(score)}}, friendSession->token)
                .status,
            200);
    }
    static nlohmann::json Row(const nlohmann::json& rows, const std::string& name) {
        if (rows.is_array())
            for (const auto& r : rows)
                if (r["name"] == name) return r;
        return nullptr;
    }

    TempDir dir;
    zarvel::score::test::ServiceProcess service;
};

TEST_F(FriendsScenario, SignInPaysOnceAndFriendsShowOnTheBoardAndAsRivals) {
    AddFriend("Bea Lopez Friend", 5000);
    // The clicks open the rankings, switch to friends and press the login. The last comes at 5.0 s
    // of 16, which leaves about 11 s for the code to be confirmed and the board to load.
    auto s = Run(16,
                 "4.0 click /Canvas/ContainUIMenu/ButtonTopRun\n"
                 "4.5 click /ContainAchievement/Canvas/ButtonTopFriend\n"
                 "5.0 click /ContainAchievement/Canvas/ParentListFriend/PanelFBLogin/"
                 "ButtonLoginFacebook\n",
                 [&](size_t& from) { ConfirmSignIn(from); });
    const auto& social = s["social"];
    EXPECT_TRUE(social["loggedIn"]);
    EXPECT_EQ(social["firstName"], "Anna") << "the first name before the first space";
    EXPECT_FALSE(social["userId"].is_null());
    EXPECT_EQ(s["Modules"]["totalCoin"], 10100) << "the first sign-in pays 10000";
    EXPECT_EQ(s["Modules"]["bonusFacebook"], "Yes");
    const auto& friends = s["rankings"]["friends"];
    ASSERT_TRUE(friends.is_array()) << s["rankings"].dump();
    EXPECT_EQ(Row(friends, "Bea")["score"], "5000");
    EXPECT_EQ(Row(friends, "Bea")["index"], "1");
    EXPECT_EQ(Row(friends, "Anna")["score"], "5") << "the player's own best was posted";
    EXPECT_FALSE(s["rankings"]["login"]);

    // The next launch: still signed in, no second bonus, and with friends chosen as rivals
    // the friend who is ahead is the run's rival.
    Prepare({{"SaveCountryEnemy", "0"}});
    // No browser side is passed, so nobody could confirm a code in this run: being signed in has
    // to come from what the first run saved. The unchanged 10100 coins show that the bonus is not
    // paid again.
    auto again = Run(8, "");
    EXPECT_TRUE(again["social"]["loggedIn"]) << "the sign-in is kept";
    EXPECT_EQ(again["Modules"]["totalCoin"], 10100);
    // The player's own kept best counts as a mark to beat, as on the country board.
    EXPECT_EQ(again["social"]["rivals"], nlohmann::json::array({"Bea", "Anna"}));
    EXPECT_EQ(again["social"]["rivalScores"], nlohmann::json::array({5000, 5}));
}

TEST_F(FriendsScenario, InvitedFriendsPayAndSharingUnlocksTheRewardCharacter) {
    // The pause from 4.5 s to 12.0 s is for the browser side, which has to confirm the sign-in and
    // let three friends accept before the invitation page is closed. The share steps follow once
    // that is over.
    auto s = Run(24,
                 "4.0 click /Canvas/ContainUIMenu/ButtonInviteFB\n"
                 "4.5 click /Canvas/InviteFBBox/Panel/ButtonInvite\n"
                 "12.0 click /SocialInvite/Panel/ButtonCopyLink\n"
                 "12.5 click /SocialInvite/Panel/ButtonDone\n"
                 "15.0 click /Canvas/ContainUIMenu/ButtonShareFB\n"
                 "15.5 click /Canvas/ShareFBBox/Panel/ButtonShare\n"
                 "17.0 click /SocialShare/Panel/ButtonShare\n"
                 "20.0 click /Canvas/ContainUIMenu/ButtonShareFB\n",
                 [&](size_t& from) {
                     // Both waits share `from`, so the search for the invitation starts after the
                     // sign-in line. The request id is the last part of the link: one ending in
                     // invite/42 gives 42.
                     ConfirmSignIn(from);
                     const std::string link =
                         AwaitLog(std::regex(R"(social: invitation at (http://\S+))"), from);
                     ASSERT_FALSE(link.empty());
                     const std::string id = link.substr(link.rfind('/') + 1);
                     GraphClient graph(service.Port());
                     for (const char* name : {"Cleo One", "Dan Two", "Eve Three"})
                         EXPECT_EQ(graph.AcceptInvite(id, name, "friend-pass-1").status, 200);
                 });
    // The invitation asked for the first sign-in, which pays its bonus as any other does.
    EXPECT_EQ(s["Modules"]["totalCoin"], 100 + 10000 + 900) << "three friends at 300";
    EXPECT_EQ(s["Modules"]["coinMaxInvite"], 4100);
    EXPECT_EQ(s["social"]["firstName"], "Anna");
    EXPECT_NE(s["social"]["clipboard"].get<std::string>().find("/graph/invite/"),
              std::string::npos);
    const auto& unlocked = s["Modules"]["listHeroUnlock"];
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), "002"), unlocked.end());
    // Already unlocked: the second press shares at once, without the explaining dialog.
    EXPECT_TRUE(s["social"]["pages"]["share"]);
    for (const auto& d : s["shell"]["openDialogs"]) EXPECT_NE(d, "ShareFBBox");

    GraphClient graph(service.Port());
    auto anna = graph.SignIn(kPlayer, kPassword);
    ASSERT_TRUE(anna);
    auto feed = graph.Get("/graph/me/feed", anna->token);
    ASSERT_EQ(feed.status, 200) << feed.body;
    // The share button in the menu is pressed twice, but the button on the share page once, at
    // 17.0 s. The service must therefore hold exactly one post; the page opened at 20.0 s is left
    // unconfirmed.
    ASSERT_EQ(feed.json["data"].size(), 1u) << feed.body;
    EXPECT_EQ(feed.json["data"][0]["name"], "Pelmora");
    EXPECT_NE(feed.json["data"][0]["description"].get<std::string>().find("I scored 5"),
              std::string::npos);
}

}  // namespace

// The friends board is built anew at every visit of the rankings page, its old rows going
// away while the friends tab still shows. Here the page comes back after a run that was
// recorded, paused for 20 s and resumed, and that ended in the revive dialog: declined, the
// run's end opens the rankings again. (Seed 1: the runner, left alone, crashes at about
// 10.3 s of game time, 6.3 s after the tap; the pause holds the game from 21 s to about
// 44 s.) The game goes on showing the new board: no frame reaches into the old one.
TEST_F(FriendsScenario, TheRankingsComeBackAfterARecordedRunEndsInTheReviveDialog) {
    Prepare({{"SaveScore", "100000"}});  // no new best: the run's end opens the rankings
    AddFriend("Bea Lopez Friend", 5000);
    std::string script =
        "4.0 click /Canvas/ContainUIMenu/ButtonTopRun\n"
        "4.5 click /ContainAchievement/Canvas/ButtonTopFriend\n"
        "5.0 click /ContainAchievement/Canvas/ParentListFriend/PanelFBLogin/ButtonLoginFacebook\n"
        "16.0 click /ContainAchievement/Canvas/ButtonHome\n"
        "17.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
        "20.0 click /Canvas/ContainUIPlay/ButtonRecord\n"
        "21.0 click /Canvas/ContainUIPlay/ButtonPause\n"
        "41.0 click /Canvas/MesPauseGame/Panel/ButtonResume\n";
    // The revive dialog opens about a second after the crash; declined as soon as it shows.
    for (double t = 46.0; t < 52.0; t += 0.25)
        script += std::to_string(t) + " tryclick /Canvas/MesSaveMeBox/PanelOutside\n";
    // The run's video goes to this test's own home.
    auto s = Run(56, script, [&](size_t& from) { ConfirmSignIn(from); }, {"HOME=" + dir.path()});
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainAchievement"}));
    EXPECT_EQ(s["recording"]["availableVideo"], true) << "the run was recorded";
    EXPECT_EQ(s["recording"]["recording"], false) << "and its recording ended with the crash";
    EXPECT_EQ(Row(s["rankings"]["friends"], "Bea")["score"], "5000") << "the board is built again";
}
