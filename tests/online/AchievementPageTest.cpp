// The rankings page against a loopback server answering like the score service: the post,
// the boards, the rows and their pictures, the double-coins offer; and the rival's picture
// in the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/AvatarPictures.h"
#include "online/PageAchievement.h"
#include "platform/ads/HouseAdvert.h"
#include "platform/ads/LocalAdProvider.h"
#include "platform/assets/ImageCodec.h"
#include "platform/core/GameObject.h"
#include "platform/http/LoopbackServer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "run/PageMainGame.h"
#include "services/ADSController.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;

// A PNG whose lower half is red and upper half blue, so a crop shows which corner it kept.
std::string Png(int w, int h) {
    CpuImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.Pixel(x, y);
            // At a height of 200, rows 0 to 99 are blue and rows 100 to 199 are red.
            const bool lower = y >= h / 2;  // rows run from the top
            p[0] = lower ? 255 : 0;
            p[2] = lower ? 0 : 255;
            p[3] = 255;
        }
    std::vector<uint8_t> bytes;
    std::string err;
    // EXPECT, not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(ImageCodec::EncodePng(image, &bytes, &err)) << err;
    // Built from the iterator range because PNG data contains zero bytes, and a C-string
    // constructor would stop at the first one.
    return std::string(bytes.begin(), bytes.end());
}

Text* TextAt(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, &parent->transform())->AddComponent<Text>();
}

// Accepts a null parent and returns null for a missing path, so lookups can be chained and checked
// once at the end.
GameObject* Child(GameObject* go, const std::string& path) {
    Transform* t = go ? go->transform().Find(path) : nullptr;
    return t ? t->gameObject() : nullptr;
}

std::string TextOf(GameObject* row, const char* name) {
    auto* t = Child(row, name);
    return t ? t->GetComponent<Text>()->text : "<none>";
}

// One row: background, picture (the placeholder), name, value, number.
GameObject* Row(Transform* content) {
    auto* row = GameObject::Create("Item", content);
    row->AddComponent<Image>();
    auto* avatar = GameObject::Create("Avatar", &row->transform())->AddComponent<Image>();
    // Copies the placeholder when the row is built, so Modules::iconAvatarNull has to be set
    // before the first row is made; SetUp does that before any page opens.
    avatar->sprite = *Modules::iconAvatarNull;
    for (const char* name : {"Name", "Score", "Index"}) TextAt(row, name);
    return row;
}

BoardTemplate Template() {
    BoardTemplate board;
    // The list arrives with one row already in its Content. The rows test expects exactly five
    // rows for five entries, so it would also notice this one left over as an extra.
    board.list = Prefab("PanelTop", [](Transform* parent) {
        auto* list = GameObject::Create("PanelTop", parent);
        Row(&GameObject::Create("Content", &list->transform())->transform());
        return list;
    });
    board.row = Prefab("Item", [](Transform* content) { return Row(content); });
    return board;
}

class RankingsPage : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        Modules::SetServiceBases(server.Url(""), server.Url(""));
        Modules::iconAvatarNull = std::make_shared<Sprite>(std::make_shared<CpuImage>(2, 2));
        pictures["/big.png"] = Png(300, 200);
        pictures["/small.png"] = Png(64, 40);
        pictures["/broken.png"] = "\x89PNG\r\n\x1a\n not really";
        pictures["/huge.png"] = Png(3000, 8);  // wider than any avatar may be
        server.server.Post("/PostScoreZarvel.php",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               ++posts;
                               {
                                   std::lock_guard lock(mutex);
                                   postedScore = req.get_param_value("score");
                               }
                               if (holdPost) server.WaitAtGate();
                               res.set_content(postReply, "text/plain");
                           });
        auto board = [this](std::atomic<int>& count, std::string& reply) {
            return [this, &count, &reply](const httplib::Request&, httplib::Response& res) {
                ++count;
                std::lock_guard lock(mutex);
                res.set_content(reply, "text/plain");
            };
        };
        server.server.Post("/GetScoreZarvel.php", board(worldCount, worldReply));
        server.server.Post("/GetScoreCountryZarvel.php", board(countryCount, countryReply));
        server.server.Post("/GetDataMultiplayerZarvel.php",
                           board(multiplayerCount, multiplayerReply));
        server.server.Get(R"(/\w+\.png)",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              res.set_content(pictures[req.path], "image/png");
                          });

        Modules::containMainGame = GameObject::Create("ContainMainGame");
        container = GameObject::Create("ContainAchievement");
        container->SetActive(false);
        Modules::containAchievement = container;
        auto* camera = GameObject::Create("MainCamera", &container->transform());
        auto* canvas = GameObject::Create("Canvas", &container->transform());
        page = camera->AddComponent<PageAchievement>();
        page->textKey = TextAt(canvas, "TextKey");
        page->textCoin = TextAt(canvas, "TextCoin");
        page->textHighScore = TextAt(canvas, "TextHighScore");
        page->textHighCoin = TextAt(canvas, "TextHighCoin");
        auto* offer = GameObject::Create("ButtonDoubleCoin", &canvas->transform());
        offer->AddComponent<Image>();
        page->doubleCoin = offer->AddComponent<Button>();
        page->textDoubleCoin = TextAt(offer, "Text");
        GameObject** tabs[] = {&page->parentListFriend, &page->parentListCountry,
                               &page->parentListWorld, &page->parentListMultiplayer};
        GameObject** loading[] = {&page->panelLoadingA, &page->panelLoadingC, &page->panelLoadingB,
                                  &page->panelLoadingD};
        for (int i = 0; i < 4; ++i) {
            *tabs[i] = GameObject::Create("Tab" + std::to_string(i), &canvas->transform());
            *loading[i] = GameObject::Create("Loading", &(*tabs[i])->transform());
        }
        page->panelFBLogin =
            GameObject::Create("PanelFBLogin", &page->parentListFriend->transform());
        page->listTempFriend = page->listTempCountry = page->listTempWorld =
            page->listTempMultiplayer = &board_;
    }
    void Open() {
        Modules::containMainGame.get()->SetActive(false);
        container->SetActive(true);
        page->CallStart();
    }
    // Game seconds, with real time passing too, so loopback replies arrive as they would.
    static void Seconds(float s) {
        for (int i = 0; i < int(s * 60); ++i) {
            Engine::Get().Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Until the page's downloads have all landed (a few seconds at most).
    void SettlePictures(GameObject* list) {
        auto* downloads = list ? list->GetComponent<AvatarPictures>() : nullptr;
        for (int i = 0; i < 300 && downloads && downloads->pending() > 0; ++i) Seconds(0.05f);
    }
    std::vector<GameObject*> Rows(GameObject* list) {
        std::vector<GameObject*> rows;
        if (auto* content = Child(list, "Content"))
            for (Transform* t : content->transform().children()) rows.push_back(t->gameObject());
        return rows;
    }

    LoopbackServer server;
    std::mutex mutex;
    std::atomic<int> posts{0}, worldCount{0}, countryCount{0}, multiplayerCount{0};
    std::atomic<bool> holdPost{false};
    std::string postReply = "Done", postedScore;
    // A reply has one row per line: name, picture address and score, split by semicolons, with
    // "Null" where there is no picture.
    std::string worldReply = "W;Null;1\n", countryReply = "C;Null;1\n",
                multiplayerReply = "M;Null;1\n";
    std::map<std::string, std::string> pictures;
    BoardTemplate board_ = Template();
    GameObject* container = nullptr;
    PageAchievement* page = nullptr;
};

TEST_F(RankingsPage, TheBoardsFollowTheAcceptedPost) {
    Modules::totalScore = 1234.5f;
    // Set before the page opens, so that the very first post is already held.
    holdPost = true;
    Open();
    Seconds(1.5f);
    // Every board waits for the post's answer.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(worldCount, 0);
    EXPECT_EQ(countryCount, 0);
    EXPECT_EQ(multiplayerCount, 0);
    EXPECT_TRUE(page->panelLoadingC->activeSelf());
    EXPECT_TRUE(page->panelLoadingD->activeSelf());
    EXPECT_TRUE(page->panelLoadingB->activeSelf());
    server.OpenGate();
    Seconds(1.5f);
    EXPECT_TRUE(page->statusPost);
    // The world board waits for an answer of any kind, while the country and multiplayer boards
    // need an accepted one; the refused post below shows the difference.
    EXPECT_EQ(worldCount, 1);
    EXPECT_FALSE(page->panelLoadingB->activeSelf());
    EXPECT_EQ(countryCount, 1);
    EXPECT_EQ(multiplayerCount, 1);
    ASSERT_NE(page->panelTopCountry, nullptr);
    ASSERT_NE(page->panelTopMultiplayer, nullptr);
    EXPECT_EQ(TextOf(Rows(page->panelTopCountry)[0], "Name"), "C");
    EXPECT_FALSE(page->panelLoadingC->activeSelf());
    EXPECT_FALSE(page->panelLoadingD->activeSelf());
    // A server thread writes postedScore, so it is read under the same lock. The fraction is
    // dropped on the way: 1234.5 is sent as 1234.
    std::lock_guard lock(mutex);
    EXPECT_EQ(postedScore, "1234");
}

TEST_F(RankingsPage, RowsKeepTheirLineNumbersAlternateColoursAndLoadTheirPictures) {
    // The second line is blank on purpose. It makes no row but still uses up number 2, so the five
    // rows are numbered 1, 3, 4, 5 and 6.
    worldReply = "Ann;" + server.Url("/big.png") + ";900\n\nBob;" + server.Url("/small.png") +
                 ";800\nCid;Null;700\nDee;" + server.Url("/broken.png") + ";600\nEve;" +
                 server.Url("/huge.png") + ";500\n";
    Open();
    Seconds(0.5f);
    ASSERT_NE(page->panelTopWorld, nullptr);
    SettlePictures(page->panelTopWorld);
    auto rows = Rows(page->panelTopWorld);
    ASSERT_EQ(rows.size(), 5u);
    struct Expect {
        const char* name;
        const char* index;
        const char* score;
        bool line;  // on the row-line colour
        // Each side is cut to 128 at most, so 300 x 200 becomes 128 x 128, while 64 x 40 fits and
        // stays whole.
        int width, height;
        bool placeholder;
    } expect[] = {
        {"Ann", "1", "900", false, 128, 128, false},  // cropped, not scaled
        {"Bob", "3", "800", false, 64, 40, false},    // the blank line keeps its number
        {"Cid", "4", "700", true, 2, 2, true},        // no picture
        {"Dee", "5", "600", false, 2, 2, true},       // a damaged picture
        {"Eve", "6", "500", true, 2, 2, true},        // over the size caps
    };
    ASSERT_EQ(page->listAvatarWorld.size(), 5u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expect& e = expect[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(TextOf(rows[i], "Name"), e.name);
        EXPECT_EQ(TextOf(rows[i], "Index"), e.index);
        EXPECT_EQ(TextOf(rows[i], "Score"), e.score);
        const Color background = rows[i]->GetComponent<Image>()->color;
        EXPECT_EQ(background == Modules::colorListLine, e.line);
        const Sprite& sprite = Child(rows[i], "Avatar")->GetComponent<Image>()->sprite;
        EXPECT_EQ(int(sprite.size().x), e.width);
        EXPECT_EQ(int(sprite.size().y), e.height);
        // Compares texture pointers, so only the shared placeholder itself counts, not some other
        // 2 x 2 picture.
        EXPECT_EQ(sprite.texture == Modules::iconAvatarNull->texture, e.placeholder);
        // The page's list keeps a null for a row without a picture, so its indexes stay in step
        // with the rows.
        EXPECT_EQ(page->listAvatarWorld[i] == nullptr, e.placeholder);
    }
    // The crop keeps the lower 128 rows: its bottom is the red lower half, its top row
    // (row 72 of 200) still the blue upper half.
    const auto& ann = *Child(rows[0], "Avatar")->GetComponent<Image>()->sprite.texture;
    // Row 127 of the crop is row 72 + 127 = 199 of the source, the last one and red. Row 0 of the
    // crop is source row 72, which is below 100 and so blue.
    EXPECT_EQ(ann.Pixel(0, 127)[0], 255);
    EXPECT_EQ(ann.Pixel(127, 127)[0], 255);
    EXPECT_EQ(ann.Pixel(0, 0)[2], 255);
    EXPECT_EQ(Modules::colorListLine, (Color{0.922f, 0.922f, 0.922f, 1.0f}));
}

TEST_F(RankingsPage, ARefusedPostKeepsTheBoardsWaitingUntilThePageCloses) {
    postReply = "Refused";
    Open();
    Seconds(3);
    EXPECT_EQ(posts, 1);  // not repeated
    EXPECT_FALSE(page->statusPost);
    EXPECT_EQ(worldCount, 1) << "the world list needs no accepted post";
    EXPECT_EQ(countryCount, 0);
    EXPECT_EQ(multiplayerCount, 0);
    EXPECT_TRUE(page->panelLoadingC->activeSelf());
    EXPECT_TRUE(page->IsInvoking(&PageAchievement::PostScoreWorld));
    container->SetActive(false);
    EXPECT_FALSE(page->IsInvoking(&PageAchievement::PostScoreWorld));
    EXPECT_FALSE(page->IsInvoking(&PageAchievement::GetBoardScoreFacebook));
}

TEST_F(RankingsPage, ASecondOpeningKeepsItsListsAndFetchesAtTheFirstPoll) {
    Open();
    Seconds(2);
    // The pointer is remembered so that the second opening can be shown to keep this very object
    // and not build a new list.
    GameObject* first = page->panelTopCountry;
    ASSERT_NE(first, nullptr);
    container->SetActive(false);

    // Empty replies now: the country list stays and shows its indicator again; the
    // multiplayer list stays as it was.
    postReply = "Refused";
    // The two empty answers are handled differently: the text "null" brings the country indicator
    // back, while a reply with no text at all leaves the multiplayer tab alone.
    countryReply = "null";
    multiplayerReply = "";
    Open();
    // Read before any frame has run: reopening with a list in place does not show the indicators
    // by itself. The country one appears only after the empty reply.
    EXPECT_FALSE(page->panelLoadingC->activeSelf());
    EXPECT_FALSE(page->panelLoadingD->activeSelf());
    Seconds(1);
    EXPECT_EQ(countryCount, 2) << "an accepted post once is enough";
    EXPECT_EQ(page->panelTopCountry, first);
    EXPECT_TRUE(page->panelLoadingC->activeSelf());
    EXPECT_NE(page->panelTopMultiplayer, nullptr);
    EXPECT_FALSE(page->panelLoadingD->activeSelf());
}

TEST_F(RankingsPage, EachTabShowsOnlyItsOwnList) {
    Open();
    GameObject* tabs[] = {page->parentListFriend, page->parentListCountry, page->parentListWorld,
                          page->parentListMultiplayer};
    // Lambdas, not member pointers: GCC 12 with -fsanitize=undefined loses `this` on a call
    // through a member pointer in this loop.
    std::function<void()> clicks[] = {[this] { page->ButtonTopFacebookClick(); },
                                      [this] { page->ButtonTopCountryClick(); },
                                      [this] { page->ButtonTopWorldClick(); },
                                      [this] { page->ButtonTopMultiplayerClick(); }};
    for (int order : {3, 2, 0, 1, 2}) {
        clicks[order]();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs[i]->activeSelf(), i == order) << order;
    }
    // Friends: no social network yet, so the log-in shows and nothing loads.
    EXPECT_TRUE(page->panelFBLogin->activeSelf());
    EXPECT_FALSE(page->panelLoadingA->activeSelf());
}

class DoubleCoins : public RankingsPage {
protected:
    void SetUp() override {
        RankingsPage::SetUp();
        ads = GameObject::Create("ADSController")->AddComponent<ADSController>();
        ads->provider = MakeAdProvider("local", {});
        Seconds(0.1f);
        // The end of a run banked 40 coins on top of 100.
        Modules::coinPlayer = 40;
        // The run's 40 coins are already part of the 140, so doubling adds them once more: 140 +
        // 40 = 180.
        Modules::totalCoin = 140;
        Modules::totalScore = 500;
        // Lower than the total of 500, so the tests can tell whether the page shows the run's
        // score or the best one.
        Modules::scorePlayer = 300;
        Modules::showScorePlay = true;
    }
    // Null when there is no advert or when it is of another kind, so tests check the pointer
    // before using it.
    HouseAdvert* Video() const { return dynamic_cast<HouseAdvert*>(ads->rewardObject()); }
    ADSController* ads = nullptr;
};

TEST_F(DoubleCoins, AWatchedVideoPaysTheRunsCoinsOnce) {
    Open();
    EXPECT_FALSE(Modules::showScorePlay);
    EXPECT_TRUE(page->doubleCoin->interactable);
    EXPECT_TRUE(page->IsInvoking(&PageAchievement::BlinkDoubleCoin));
    Seconds(1.2f);
    EXPECT_EQ(page->textHighScore->text, "300") << "the run's score, not the best";
    EXPECT_EQ(page->textHighCoin->text, "40");
    page->DoubleCoins();
    EXPECT_EQ(Modules::itemBonusViewAds, "DoubleCoins");
    Seconds(0.6f);
    ASSERT_NE(Video(), nullptr);
    ASSERT_TRUE(Video()->showing());
    Seconds(11);
    EXPECT_EQ(Modules::totalCoin, 180);
    EXPECT_EQ(Stored("SaveCoin"), "180");
    EXPECT_EQ(page->textCoin->text, "180");
    EXPECT_FALSE(page->doubleCoin->interactable);
    EXPECT_FALSE(page->IsInvoking(&PageAchievement::BlinkDoubleCoin));
    Seconds(1.2f);
    EXPECT_EQ(page->textHighCoin->text, "80");
    // No second payment, however the front calls back.
    page->DoubleCoins();
    page->CallReward(true);
    Seconds(0.6f);
    EXPECT_EQ(Modules::totalCoin, 180);
}

TEST_F(DoubleCoins, ASkippedVideoOrAClosedPagePaysNothing) {
    Open();
    page->DoubleCoins();
    Seconds(0.6f);
    ASSERT_TRUE(Video() && Video()->showing());
    Seconds(3);
    Video()->Skip();
    // Together with the 3 seconds before the skip this makes 11, the time after which a fully
    // watched video has paid, so a late payment would show up here.
    Seconds(8);
    EXPECT_EQ(Modules::totalCoin, 140);
    EXPECT_TRUE(page->doubleCoin->interactable) << "the offer stands";
    container->SetActive(false);
    // A reward reported after the page has closed is dropped, even though it says the video was
    // watched.
    page->CallReward(true);
    EXPECT_EQ(Modules::totalCoin, 140);
}

TEST_F(DoubleCoins, FromTheMenuThePageShowsTheBestAndNoOffer) {
    Modules::showScorePlay = false;
    Open();
    Seconds(1.2f);
    EXPECT_EQ(page->textHighScore->text, "500");
    EXPECT_EQ(page->textHighCoin->text, "140");
    EXPECT_FALSE(page->doubleCoin->interactable);
    EXPECT_FALSE(page->IsInvoking(&PageAchievement::BlinkDoubleCoin));
    EXPECT_EQ(page->doubleCoin->gameObject()->GetComponent<Image>()->color, page->colorBlinkCoinA);
}

// The run's score-to-beat panel shows the next rival's picture once it has arrived.
TEST_F(RankingsPage, TheRunsRivalPanelLoadsTheRivalsPicture) {
    auto* panel = GameObject::Create("PanelHighScoreNow");
    auto* avatar = GameObject::Create("Avatar", &panel->transform())->AddComponent<Image>();
    auto* name = TextAt(panel, "TextHighScore");
    auto* mainPage = GameObject::Create("PageMainGame")->AddComponent<PageMainGame>();
    Modules::panelHighScoreNow = panel;  // after the page has published its own
    auto* downloads = mainPage->gameObject()->AddComponent<AvatarPictures>();
    mainPage->avatarDownloader = downloads;

    // The three lists run in parallel, one index per rival. The rival shown is amy, at the back
    // with the lower score of 700, not bob at the front with 900.
    Modules::fbNameEnemy = {"bob", "amy"};
    // The front rival's picture is the damaged one, so loading the wrong entry would leave the
    // placeholder and fail the size check below.
    Modules::fbAvatarEnemy = {server.Url("/broken.png"), server.Url("/small.png")};
    Modules::fbHighScore = {900, 700};
    mainPage->UpdateAvatarEnemy();
    EXPECT_EQ(name->text, "AMY");
    EXPECT_EQ(avatar->sprite.texture, Modules::iconAvatarNull->texture) << "until it arrives";
    // The run's downloader sits on the main page's own object. The wait has the same limit of 300
    // rounds, and a few more frames follow so that the picture can reach the panel.
    for (int i = 0; i < 300 && downloads->pending() > 0; ++i) Seconds(0.05f);
    Seconds(0.1f);
    EXPECT_EQ(int(avatar->sprite.size().x), 64);
    EXPECT_EQ(int(avatar->sprite.size().y), 40);

    // No rival: the player's own picture, else the placeholder.
    Modules::fbHighScore.clear();
    Modules::fbNameEnemy.clear();
    Modules::fbAvatarEnemy.clear();
    // A 5 x 5 sprite of its own, so its texture cannot be mistaken for the placeholder or for the
    // rival's picture still on the panel.
    Modules::fbMyAvatar = std::make_shared<Sprite>(std::make_shared<CpuImage>(5, 5));
    Modules::fbName = "zoe";
    mainPage->UpdateAvatarEnemy();
    EXPECT_EQ(avatar->sprite.texture, Modules::fbMyAvatar->texture);
    EXPECT_EQ(name->text, "ZOE");
    // With neither a rival nor a picture of the player, the panel must return to the placeholder
    // and not keep the sprite it showed last.
    Modules::fbMyAvatar = nullptr;
    mainPage->UpdateAvatarEnemy();
    EXPECT_EQ(avatar->sprite.texture, Modules::iconAvatarNull->texture);
}

}  // namespace
}  // namespace zarvel::test
