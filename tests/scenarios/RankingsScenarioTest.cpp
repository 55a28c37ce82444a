// The rankings page through the real game, headless, against a loopback server that keeps
// the posted scores the way the score service does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"
#include "platform/assets/ImageCodec.h"
#include "platform/http/LoopbackServer.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/SaveLoadData.h"

namespace {

constexpr const char* kDevice = "RankTest01";

// Two boards over a small table of players: the posted player joins both, in score order.
class ScoreFixture {
public:
    ScoreFixture() {
        auto& s = server.server;
        s.Post("/PostScoreZarvel.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            posts.push_back({req.get_param_value("idUser"), req.get_param_value("score"),
                             req.get_param_value("country")});
            res.set_content("Done", "text/plain");
        });
        s.Post("/GetScoreZarvel.php", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(Board("Ann;" + server.Url("/ann.png") + ";98000\n", "Zed;Null;1\n"),
                            "text/plain");
        });
        s.Get("/ann.png", [](const httplib::Request&, httplib::Response& res) {
            // As slow as a loaded machine may make it: a test that reads the picture must
            // wait for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content(Picture(), "image/png");
        });
        s.Post("/GetScoreCountryZarvel.php", [this](const httplib::Request&,
                                                    httplib::Response& res) {
            res.set_content(Board("Linh;" + server.Url("/ann.png") + ";4100\n", ""), "text/plain");
        });
        s.Post("/GetDataMultiplayerZarvel.php",
               [this](const httplib::Request&, httplib::Response& res) {
                   res.set_content(nobodyRaced ? "" : "Ann;Null;3\n", "text/plain");
               });
    }
    struct Post {
        std::string device, score, country;
    };
    std::vector<Post> Posts() {
        std::lock_guard lock(mutex);
        return posts;
    }
    zarvel::test::LoopbackServer server;
    // Whether the boards list the posted player.
    std::atomic<bool> listPlayer{true};
    // The multiplayer board is empty: nobody has raced yet.
    std::atomic<bool> nobodyRaced{false};

private:
    // A 160 by 160 picture, warm at the bottom and cool at the top.
    static std::string Picture() {
        zarvel::platform::CpuImage image(160, 160);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                uint8_t* p = image.Pixel(x, y);
                p[0] = uint8_t(90 + y);
                p[1] = uint8_t(60 + x / 2);
                p[2] = uint8_t(250 - y);
                p[3] = 255;
            }
        std::vector<uint8_t> bytes;
        std::string err;
        zarvel::platform::ImageCodec::EncodePng(image, &bytes, &err);
        return std::string(bytes.begin(), bytes.end());
    }
    // The player's row, once posted, between the better and the worse ones.
    std::string Board(const std::string& above, const std::string& below) {
        std::lock_guard lock(mutex);
        if (posts.empty() || !listPlayer) return above + below;
        return above + "You;Null;" + posts.back().score + "\n" + below;
    }
    std::mutex mutex;
    std::vector<Post> posts;
};

class RankingsScenario : public ::testing::Test {
protected:
    void SetUp() override {
        Run(0.5);
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        zarvel::SaveLoadData::khoaBiMat = std::string(kDevice).substr(0, 5);
        // The tutorial is done, the game rated, and the best so far low enough to beat.
        for (auto [k, v] : {std::pair{"SaveGameGuide", "NO"},
                            {"SaveRateGame", "1"},
                            {"SaveScore", "5"},
                            {"SaveBonusWinFirst", "1;0;0"}})  // the first-run bonus is behind
            zarvel::SaveLoadData::SaveData(k, v, true);
        zarvel::platform::PlayerPrefs::Close();
    }
    std::string data() const { return dir.path() + "/data"; }
    nlohmann::json Run(double seconds, const std::string& script = "",
                       std::vector<std::string> extra = {}) {
        auto input = dir.File("input.txt", script);
        auto args = ScriptedRunArgs(data(), kDevice, seconds, input);
        args.insert(args.end(), {"--score-url", fixture.server.Url("")});
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = RunGame(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.State();
    }
    // With ZARVEL_SHOT_DIR set, the last frame is kept there under that name.
    static std::vector<std::string> Shot(const std::string& name) {
        const char* keep = std::getenv("ZARVEL_SHOT_DIR");
        if (!keep || !*keep) return {};
        return {"--screen", "540x960", "--screenshot", std::string(keep) + "/" + name};
    }
    static std::vector<std::string> Names(const nlohmann::json& rows) {
        std::vector<std::string> names;
        if (rows.is_array())
            for (const auto& r : rows) names.push_back(r["name"].get<std::string>());
        return names;
    }
    static std::string ScoreOf(const nlohmann::json& rows, const std::string& name) {
        if (rows.is_array())
            for (const auto& r : rows)
                if (r["name"] == name) return r["score"].get<std::string>();
        return "<missing>";
    }
    ScoreFixture fixture;
    TempDir dir;
};

// The runner, left alone in the middle lane, crashes at about 10.3 s; the revive offer has
// run out by 15 s and the new best shows; a tap moves on to the rankings.
// docs/rankings-after-run.png and docs/rankings.png come from these two tests.
TEST_F(RankingsScenario, TheBestScoreOfARunIsPostedAndShownOnTheWorldAndCountryBoards) {
    auto s = Run(19.0,
                 "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
                 "16.0 click /ContainHighScore/Canvas/ButtonTapToContinue\n"
                 "17.0 settle\n18.0 settle\n",  // the boards, then their pictures
                 Shot("rankings-after-run.png"));
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainAchievement"}));
    const long best = std::lround(s["Modules"]["totalScore"].get<double>());
    ASSERT_GT(best, 5) << "a new best";
    const std::string bestText = std::to_string(best);

    auto posts = fixture.Posts();
    ASSERT_FALSE(posts.empty());
    // The profile's own player, the same in every post, never the device's id (another
    // profile of this machine is another player).
    EXPECT_NE(posts.back().device, kDevice);
    for (const auto& post : posts) EXPECT_EQ(post.device, posts.back().device);
    EXPECT_EQ(posts.back().score, bestText);
    EXPECT_EQ(posts.back().country, "Null");

    const auto& page = s["rankings"];
    EXPECT_TRUE(page["statusPost"]);
    EXPECT_EQ(page["tab"], "ParentListWorld");
    EXPECT_EQ(page["score"], bestText) << "the run's score, counted up";
    EXPECT_TRUE(page["offer"]) << "after a run the coins can be doubled";
    EXPECT_EQ(Names(page["world"]), (std::vector<std::string>{"Ann", "You", "Zed"}));
    EXPECT_EQ(ScoreOf(page["world"], "You"), bestText);
    EXPECT_EQ(page["world"][0]["avatar"], "128x128");
    EXPECT_EQ(page["world"][1]["avatar"], "placeholder");
    EXPECT_EQ(page["world"][1]["index"], "2");
    EXPECT_TRUE(page["world"][1]["line"]);
    EXPECT_EQ(Names(page["country"]), (std::vector<std::string>{"Linh", "You"}));
    EXPECT_EQ(ScoreOf(page["country"], "You"), bestText);
    EXPECT_EQ(Names(page["multiplayer"]), std::vector<std::string>{"Ann"});
    for (const char* board : {"world", "country", "multiplayer"})
        EXPECT_FALSE(page["loading"][board]) << board;
}

// From the menu the page shows the best score; the back key leads home, PLAY to a run.
TEST_F(RankingsScenario, FromTheMenuThePageShowsTheBoardsBackLeadsHomeAndPlayToARun) {
    std::vector<std::string> extra = Shot("rankings.png");
    extra.insert(extra.end(), {"--show-page", "ContainAchievement"});
    // The post, then the boards its answer asks for: each waited out, as a loaded machine
    // may answer after the headless frames have run on.
    auto s = Run(8.0, "6.0 settle\n7.0 settle\n", extra);
    EXPECT_EQ(s["shell"]["activePages"], nlohmann::json::array({"ContainAchievement"}));
    EXPECT_EQ(s["rankings"]["score"], "5");
    EXPECT_FALSE(s["rankings"]["offer"]);
    EXPECT_EQ(Names(s["rankings"]["world"]), (std::vector<std::string>{"Ann", "You", "Zed"}));
    EXPECT_TRUE(s["rankings"]["login"]) << "friends: the log-in until the social network is in";

    auto home = Run(8.0, "7.0 key back\n", {"--show-page", "ContainAchievement"});
    EXPECT_EQ(home["shell"]["activePages"], nlohmann::json::array({"ContainMainGame"}));
    EXPECT_EQ(home["Modules"]["statusGame"], "menu");

    // PLAY from the menu's rankings starts a run at once.
    auto play = Run(7.8, "7.0 click /ContainAchievement/Canvas/ButtonPlay\n",
                    {"--show-page", "ContainAchievement"});
    EXPECT_EQ(play["shell"]["activePages"], nlohmann::json::array({"ContainMainGame"}));
    EXPECT_EQ(play["Modules"]["statusGame"], "start");
    EXPECT_FALSE(play["Modules"]["autoTapPlay"]) << "taken by the run's start";
}

// Nobody has raced yet: the multiplayer tab says so, in the player's language, instead of
// loading for ever.
TEST_F(RankingsScenario, AnEmptyMultiplayerBoardSaysNobodyHasRaced) {
    fixture.nobodyRaced = true;
    const std::string shown =
        "/ContainAchievement/Canvas/ParentListMultiplayer/PanelLoadingD/TextLoading";
    struct Case {
        const char* language;
        const char* text;
    } cases[] = {
        {"EN", "No races yet"},
        {"RU", "Заездов пока нет"},
        {"FR", "Aucune course pour l'instant"},
        {"DE", "Noch keine Rennen"},
        {"ES", "Aún no hay carreras"},
        {"PT", "Ainda não há corridas"},
        {"SA", "لا توجد سباقات بعد"},
        {"JP", "まだレースがありません"},
        {"KR", "아직 레이스가 없습니다"},
        {"CN", "暂无比赛"},
        {"VN", "Chưa có cuộc đua nào"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(zarvel::platform::PlayerPrefs::Open(data()), "");
        zarvel::SaveLoadData::SaveData("SaveCheckLanguage", "0", true);
        zarvel::SaveLoadData::SaveData("SaveSetLanguage", c.language, true);
        zarvel::platform::PlayerPrefs::Close();
        auto s = Run(8.0,
                     "5.5 click /ContainAchievement/Canvas/ButtonTopMultiplayer\n"
                     "6.0 settle\n7.0 settle\n",
                     {"--show-page", "ContainAchievement"});
        EXPECT_EQ(s["rankings"]["tab"], "ParentListMultiplayer") << c.language;
        EXPECT_TRUE(s["rankings"]["statusPost"]) << c.language;
        EXPECT_TRUE(Names(s["rankings"]["multiplayer"]).empty()) << c.language;
        EXPECT_TRUE(s["rankings"]["loading"]["multiplayer"]) << c.language;
        EXPECT_EQ(s["rankings"]["multiplayerNote"], c.text) << c.language;
        for (const auto& path : s["textStats"]["overflow"])
            EXPECT_NE(path, shown) << c.language << ": the text does not fit";
    }
}

// The run's score-to-beat panel shows the next rival from the country board with the
// rival's own picture.
TEST_F(RankingsScenario, TheRunShowsTheRivalsPicture) {
    fixture.listPlayer = false;
    // The board, then the rival's picture (asked for once the run is under way), each
    // answered before the run goes on.
    auto s = Run(8.0,
                 "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n4.5 settle\n5.0 settle\n"
                 "6.0 settle\n7.0 settle\n7.9 settle\n");
    EXPECT_EQ(s["Modules"]["statusGame"], "play");
    EXPECT_EQ(s["Modules"]["totalScoreNow"], 4100);
    EXPECT_EQ(s["rankings"]["rivalAvatar"], "128x128");
}

}  // namespace
