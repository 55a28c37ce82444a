// The social network client against a loopback friends service, and the game's front on
// top of it: the device sign-in, the sealed token, scores, rivals, invitations and shares.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "online/FacebookController.h"
#include "online/FakeFriendsService.h"
#include "online/MessageInviteFB.h"
#include "online/SocialTokenPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/social/SocialPages.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;
using Login = SocialClient::LoginResult;

// Each test owns a service, which outlives Engine::Shutdown. A test can therefore start a fresh
// client several times while accounts, tokens and switches stay as they were.
class FriendsTest : public StateFixture {
protected:
    // The client on the fake service; a token given is kept as if signed in earlier.
    SocialClient& Client(std::optional<SocialToken> kept = std::nullopt) {
        // The kept token goes in before the client exists, as if an earlier run had left it. The
        // raw pointer is taken before the move, since the client owns the store from then on;
        // store_ is good only while that client lives.
        auto store = std::make_unique<MemoryTokenStore>();
        if (kept) store->Save(*kept);
        store_ = store.get();
        auto& c = Engine::Get().AddSystem<SocialClient>(service.Graph(), std::move(store));
        c.Init();
        return c;
    }
    SocialToken SignedIn(const std::string& name) {
        // Makes the account if the name is new, and lets the token run for another hour.
        return {service.IssueToken(name), service.IdOf(name), c_clock() + 3600};
    }
    static long long c_clock() { return time(nullptr); }
    // The controller on its object, as the game makes it.
    FacebookController& Controller() {
        auto* go = GameObject::Create("FacebookController");
        auto* fb = go->AddComponent<FacebookController>();
        // Gives the new component two frames to start before a test uses it.
        Frames(2);
        return *fb;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60);
    }
    static void Click(GameObject* page, const std::string& path) {
        // A failed ASSERT here leaves Click but not the calling test, which goes on and reports
        // the path.
        ASSERT_NE(page, nullptr) << path;
        Transform* t = page->transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        // Fires the handler directly, so position, visibility and pointer input play no part.
        t->gameObject()->GetComponent<Button>()->onClick.Invoke();
    }
    // Runs frames while the condition is false (5 s at most).
    static bool Wait(const std::function<bool()>& done) { return FramesUntil(done); }

    FakeFriendsService service;
    MemoryTokenStore* store_ = nullptr;
};

// ---- sign-in --------------------------------------------------------------------------

TEST_F(FriendsTest, DeviceSignInShowsTheCodeAndEndsAsThePlayerDoes) {
    // The order matters: expireCodes is not switched off again, so a sign-in after
    // LetsTheCodeExpire would fail as well.
    enum class Player { Approves, Cancels, LetsTheCodeExpire };
    for (Player how : {Player::Approves, Player::Cancels, Player::LetsTheCodeExpire}) {
        // Drops the client of the previous round, so each way of ending starts signed out with an
        // empty store.
        Engine::Shutdown();
        SCOPED_TRACE(int(how));
        auto& client = Client();
        // Stays empty until the callback runs, which tells no answer yet from a failed sign-in.
        std::optional<Login> result;
        client.LogInWithReadPermissions({"user_friends"}, [&](const Login& r) { result = r; });
        ASSERT_TRUE(Wait([&] { return client.loginPage() != nullptr; }));
        const std::string code = client.userCode();
        auto* shown = client.loginPage()->transform().Find("Panel/Code/TextCode");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->gameObject()->GetComponent<Text>()->text, code);
        EXPECT_FALSE(result) << "nothing is decided before the player acts";

        if (how == Player::Approves) {
            // Approves on the service only; the client has to find out by polling.
            ASSERT_TRUE(service.Approve(code, "Anna Maria Smith"));
        }
        if (how == Player::Cancels) Click(client.loginPage(), "Panel/ButtonCancel");
        if (how == Player::LetsTheCodeExpire)
            service.With([&] { return service.expireCodes = true; });
        ASSERT_TRUE(Wait([&] { return result.has_value(); }));
        EXPECT_EQ(client.loginPage(), nullptr) << "the page closes in every case";
        EXPECT_EQ(result->loggedIn, how == Player::Approves);
        // A cancelled and an expired sign-in both fail with an error text, but only the player's
        // own cancel sets this flag.
        EXPECT_EQ(result->cancelled, how == Player::Cancels);
        EXPECT_EQ(client.IsLoggedIn(), how == Player::Approves);
        // The token reaches the store on success alone, so a failed attempt leaves nothing for the
        // next start.
        EXPECT_EQ(store_->Load().has_value(), how == Player::Approves);
        if (how == Player::Approves) {
            EXPECT_EQ(client.UserId(), service.IdOf("Anna Maria Smith"));
            EXPECT_TRUE(result->error.empty());
        } else {
            EXPECT_FALSE(result->error.empty());
        }
    }
}

TEST_F(FriendsTest, AnExpiredOrRefusedTokenMeansSignedOut) {
    SocialToken stale = SignedIn("Anna Maria Smith");
    // The service would still accept this token; only the local expiry time is past. No frame runs
    // before the checks, so the sign-in must be dropped while the client starts.
    stale.expiresAt = c_clock() - 1;
    auto& client = Client(stale);
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_FALSE(store_->Load()) << "an expired sign-in is dropped from the store";

    Engine::Shutdown();
    auto& again =
        Client(SocialToken{"not-a-token-the-service-knows", "300000000000001", c_clock() + 3600});
    // With an expiry in the future the client trusts the kept token until the service refuses it.
    ASSERT_TRUE(again.IsLoggedIn());
    std::optional<SocialClient::GraphReply> reply;
    again.API("/me?fields=first_name", SocialClient::Method::Get,
              [&](const SocialClient::GraphReply& r) { reply = r; });
    ASSERT_TRUE(Wait([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->status, 401);
    // The 401 to an ordinary call is enough to end the sign-in and empty the store, so the next
    // start does not try the same token again.
    EXPECT_FALSE(again.IsLoggedIn());
    EXPECT_FALSE(store_->Load());
}

TEST_F(FriendsTest, LoggingOutRevokesTheTokenAtTheService) {
    const SocialToken token = SignedIn("Anna Maria Smith");
    auto& client = Client(token);
    ASSERT_TRUE(client.IsLoggedIn());
    client.LogOut();
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_FALSE(store_->Load());
    ASSERT_TRUE(Wait([&] {
        std::lock_guard lock(service.mutex);
        return service.logouts == 1;
    }));
    EXPECT_FALSE(service.Knows(token.accessToken));
}

TEST_F(FriendsTest, TheKeptTokenIsSealedAndOnlyThisInstallationOpensIt) {
    SocialTokenPrefs prefs(dir.path());
    const SocialToken token{"tok-Secret_Value-123", "300000000000007", 1900000000};
    prefs.Save(token);
    auto back = prefs.Load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, token.accessToken);
    EXPECT_EQ(back->userId, token.userId);
    EXPECT_EQ(back->expiresAt, token.expiresAt);

    std::ifstream file(dir / PlayerPrefs::kFileName, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    PlayerPrefs::Save();
    EXPECT_EQ(bytes.find("Secret_Value"), std::string::npos) << "never in the clear";
    struct stat st {};
    ASSERT_EQ(stat((dir / SocialTokenPrefs::kKeyFile).c_str(), &st), 0);
    // The key file may be read and written by its owner and by nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string sealed = SaveLoadData::LoadData(SocialTokenPrefs::kKey, true);
    // Has the right length but not the right bytes, so the refusal comes from the key's content.
    std::string key(32, 'k');
    EXPECT_FALSE(SocialTokenPrefs::Open(sealed, key)) << "another installation's key";
    std::string edited = sealed;
    // Changes one character in the middle and makes sure it really differs: an a becomes b,
    // anything else becomes a.
    edited[edited.size() / 2] = edited[edited.size() / 2] == 'a' ? 'b' : 'a';
    SaveLoadData::SaveData(SocialTokenPrefs::kKey, edited, true);
    EXPECT_FALSE(prefs.Load()) << "an edited record is no sign-in";
    prefs.Clear();
    EXPECT_FALSE(prefs.Load());
}

TEST_F(FriendsTest, TheFirstSignInPaysTheBonusOnceAndReadsTheFirstName) {
    auto& client = Client();
    auto& fb = Controller();
    Modules::totalCoin = 50;
    // Calls the callback directly with a failed result, so the bonus logic is tested without a
    // sign-in.
    fb.LoginReadCallback({false, false, "the sign-in was cancelled", {}});
    EXPECT_EQ(Modules::totalCoin, 50) << "a failed sign-in pays nothing";

    client.LogInWithReadPermissions({"user_friends"},
                                    [&](const Login& r) { fb.LoginReadCallback(r); });
    ASSERT_TRUE(Wait([&] { return !client.userCode().empty(); }));
    service.Approve(client.userCode(), "Anna Maria Smith");
    // The name and the picture come from separate requests, so the test waits for both before it
    // checks anything.
    ASSERT_TRUE(Wait([&] { return Modules::fbName == "Anna" && Modules::fbMyAvatar; }));
    // The 50 coins from before plus a bonus of 10000.
    EXPECT_EQ(Modules::totalCoin, 10050);
    EXPECT_EQ(Modules::fbID, service.IdOf("Anna Maria Smith"));
    EXPECT_EQ(Modules::fbLinkAvatar,
              service.Graph() + "/" + Modules::fbID + "/picture?g&width=128&height=128");
    EXPECT_EQ(Modules::fbMyAvatar->size(), Vec2(128, 128)) << "the lower-left 128 by 128";
    // This stored mark and the new coin total are both saved, so the bonus stays paid after a
    // restart.
    EXPECT_EQ(SaveLoadData::LoadData("SaveBonusFacebook", true), "Yes");
    EXPECT_EQ(SaveLoadData::LoadData("SaveCoin", true), "10050");

    // A second successful result, which without the mark would raise the total to 20050.
    fb.LoginReadCallback({true, false, {}, {}});
    EXPECT_EQ(Modules::totalCoin, 10050) << "once per installation";
}

// ---- scores ---------------------------------------------------------------------------

TEST_F(FriendsTest, TheScoresReplyIsReadAsTheGameShowsIt) {
    // Four entries give two scores: a number and a numeric string are read, while 4x and an entry
    // without a score are skipped without spoiling the rest.
    auto scores = FacebookController::DeserializeScores(
        R"({"data":[{"score":1500,"user":{"name":"Anna Maria Smith","id":"1"}},)"
        R"({"score":"42","user":{"name":"Bob","id":"2"}},)"
        R"({"score":"4x","user":{"name":"Bad","id":"3"}},{"user":{"name":"None"}}]})");
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].score, 1500);
    EXPECT_EQ(scores[1].score, 42);
    EXPECT_EQ(scores[1].id, "2");
    // An error reply and text that is not JSON both give an empty list instead of an exception.
    EXPECT_TRUE(FacebookController::DeserializeScores(R"({"error":"x"})").empty());
    EXPECT_TRUE(FacebookController::DeserializeScores("not json").empty());

    // The first name is whatever precedes the first space, so a leading space gives an empty name.
    struct {
        const char *name, *shown;
    } names[] = {{"Anna Maria Smith", "Anna"}, {"Bob", "Bob"}, {"", ""}, {" Lead", ""}};
    for (auto& n : names) EXPECT_EQ(FacebookController::FirstName(n.name), n.shown) << n.name;

    EXPECT_EQ(FacebookController::GetPictureURL("7", 128, 128, ""),
              "/7/picture?g&width=128&height=128");
    // Zero sizes are left out of the address, and with no type either there is no query at all.
    EXPECT_EQ(FacebookController::GetPictureURL("7", 0, 0, "square"), "/7/picture?g&type=square");
    EXPECT_EQ(FacebookController::GetPictureURL("7", 0, 0, ""), "/7/picture");
}

TEST_F(FriendsTest, CheckModeNeverSendsLessThanTheStoredScore) {
    // Sent is the higher of stored and best: 900 against 1200 sends 1200, and 1500 against 1200
    // sends 1500. With nothing stored, the best score goes out as it is.
    struct Case {
        std::optional<long long> stored;
        float best;
        bool readFails;
        std::vector<long long> sent;
    } cases[] = {
        {900, 1200, false, {1200}},
        {1500, 1200, false, {1500}},
        {std::nullopt, 1200, false, {1200}},
        {1500, 1200, true, {}},  // unknown: nothing is sent rather than a lower score
    };
    for (const Case& c : cases) {
        Engine::Shutdown();
        service.With([&] {
            // The service lives through all rounds, so earlier posts would otherwise be counted
            // again.
            service.posted.clear();
            service.failScoreReads = c.readFails;
            return 0;
        });
        // Sets the stored score anew for each case; for nullopt it removes the one from the round
        // before.
        const std::string me = service.AddAccount("Anna Maria Smith", c.stored);
        Client(SignedIn("Anna Maria Smith"));
        auto& fb = Controller();
        Modules::fbID = me;
        Modules::totalScore = c.best;
        fb.PostScore(true);
        // The flag must be set even when the read fails and nothing is posted, or the wait would
        // run out.
        ASSERT_TRUE(Wait([&] { return fb.isPostDone; }));
        EXPECT_EQ(service.With([&] { return service.posted; }), c.sent)
            << "stored " << c.stored.value_or(-1) << " best " << c.best;
        EXPECT_FALSE(fb.checkScore);
    }
}

TEST_F(FriendsTest, FriendsScoresMakeTheBoardAndInRivalModeTheRivals) {
    // Lee Player is created here as the friend and has no score, so the service leaves him off his
    // own board. The stranger's 9000 would top the list if accounts other than friends got in.
    service.AddAccount("Anna Maria Smith", 2000, "Lee Player");
    service.AddAccount("Bob Stone", 50, "Lee Player");
    service.AddAccount("Stranger", 9000);
    Client(SignedIn("Lee Player"));
    for (int countryEnemy : {0, 1}) {
        SCOPED_TRACE(countryEnemy);
        auto& fb = Controller();
        // Static because the controller keeps only a pointer to it, and both rounds use the same
        // template.
        static const BoardTemplate board = [] {
            BoardTemplate b;
            b.list = Prefab("List", [](Transform* parent) {
                auto* list = GameObject::Create("List", parent);
                auto* content = GameObject::Create("Content", &list->transform());
                auto* item = GameObject::Create("Item", &content->transform());
                for (const char* n : {"Name", "Score", "Index"})
                    GameObject::Create(n, &item->transform())->AddComponent<Text>();
                return list;
            });
            // The row carries the same three text names as the item inside the list, which is how
            // the scores find their places.
            b.row = Prefab("Item", [](Transform* content) {
                auto* item = GameObject::Create("Item", content);
                for (const char* n : {"Name", "Score", "Index"})
                    GameObject::Create(n, &item->transform())->AddComponent<Text>();
                return item;
            });
            return b;
        }();
        fb.panelListFriend = &board;
        Modules::countryEnemy = countryEnemy;
        Modules::totalScore = 1000;
        // Marker values that show afterwards whether the reply replaced the rival lists or left
        // them alone.
        Modules::fbNameEnemy = {"kept"};
        Modules::fbHighScore = {1};
        Modules::fbAvatarEnemy = {"Null"};
        fb.getEnemy = true;
        fb.checkScore = false;
        fb.GetScores();
        ASSERT_TRUE(Wait([&] { return fb.isGetDone; }));
        EXPECT_FALSE(fb.getEnemy) << "rival mode lasts one reply";
        ASSERT_EQ(fb.scoresList.size(), 2u) << "friends only, highest first";
        ASSERT_NE(fb.panelGetInfo, nullptr);
        auto text = [&](const char* path) {
            Transform* t = fb.panelGetInfo->transform().Find(path);
            return t ? t->gameObject()->GetComponent<Text>()->text : std::string("<none>");
        };
        // The highest score comes first, and the name is cut to its first word.
        EXPECT_EQ(text("Content/Item/Name"), "Anna");
        EXPECT_EQ(text("Content/Item/Score"), "2000");
        // Of the two friends, only the one above the player's 1000 becomes a rival: Anna with
        // 2000, not Bob with 50.
        if (countryEnemy == 0) {
            EXPECT_EQ(Modules::fbNameEnemy, (StringList{"Anna"}));
            EXPECT_EQ(Modules::fbHighScore, (FloatList{2000}));
            EXPECT_EQ(Modules::fbAvatarEnemy,
                      (StringList{service.Graph() + "/" + service.IdOf("Anna Maria Smith") +
                                  "/picture?g&width=128&height=128"}));
        } else {
            EXPECT_EQ(Modules::fbNameEnemy, (StringList{"kept"})) << "country rivals stay";
        }
    }
}

// ---- invitations and shares -----------------------------------------------------------

TEST_F(FriendsTest, InvitedFriendsPayCoinsUpToTheDailyAllowance) {
    // Each friend pays 300, up to what is left of the allowance: 3 friends give 900, 20 would give
    // 6000 but are cut to 5000, and one friend with 100 left gives 100.
    struct Case {
        int allowance, friends, paid;
    } cases[] = {{5000, 3, 900}, {5000, 20, 5000}, {0, 20, 0}, {5000, 0, 0}, {100, 1, 100}};
    for (const Case& c : cases) {
        Modules::totalCoin = 10;
        Modules::coinMaxInvite = c.allowance;
        std::string to;
        // Builds the comma-separated list the service sends, such as 400,401,402 for three
        // friends, and an empty string for none.
        for (int i = 0; i < c.friends; ++i) {
            if (i) to += ",";
            to += std::to_string(400 + i);
        }
        MessageInviteFB::RewardInviteFB(R"({"request":"1","to":")" + to + R"("})");
        EXPECT_EQ(Modules::totalCoin, 10 + c.paid) << c.friends << " of " << c.allowance;
        // The allowance falls by what was paid, not by what the friends would have been worth.
        EXPECT_EQ(Modules::coinMaxInvite, c.allowance - c.paid);
    }
    MessageInviteFB::RewardInviteFB("not json");
    // Still the 10 + 100 of the last row: an unreadable reply pays nothing.
    EXPECT_EQ(Modules::totalCoin, 110);

    // The allowance comes back with the next calendar day, and only then.
    Modules::coinMaxInvite = 0;
    Modules::SaveCheckInviteFB();
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::coinMaxInvite, 5000) << "first start of the day";
    // The same steps again, but the load above has already counted as today's first start, so this
    // zero is kept.
    Modules::coinMaxInvite = 0;
    Modules::SaveCheckInviteFB();
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::coinMaxInvite, 0) << "same day";
    // Moves the test's calendar forward, so the new day does not depend on the real clock.
    SetToday({2026, 12, 24, 9, 0, 0});
    Modules::LoadDataSave();
    EXPECT_EQ(Modules::coinMaxInvite, 5000) << "next day";
}

TEST_F(FriendsTest, TheInvitePageShowsTheLinkAndDoneHandsOverWhoJoined) {
    auto& client = Client(SignedIn("Lee Player"));
    std::optional<SocialClient::AppRequestResult> result;
    client.AppRequest("Come play this great game!", "INVITE FRIENDS", 100,
                      [&](const SocialClient::AppRequestResult& r) { result = r; });
    ASSERT_TRUE(Wait([&] { return client.invitePage() != nullptr; }));
    // The request must already exist on the service when the page appears, or this id would be
    // empty.
    const std::string id = service.LastInvite();
    Click(client.invitePage(), "Panel/ButtonCopyLink");
    EXPECT_EQ(client.lastClipboard(), service.server.Url("/graph/invite/" + id));
    // They join while the page is open, so the list has to be fetched when Done is pressed.
    for (const char* name : {"Ann One", "Ben Two", "Cat Three"}) service.Join(id, name);
    Click(client.invitePage(), "Panel/ButtonDone");
    ASSERT_TRUE(Wait([&] { return result.has_value(); }));
    EXPECT_EQ(client.invitePage(), nullptr);
    auto j = nlohmann::json::parse(result->raw);
    EXPECT_EQ(j["request"], id);
    // The ids come in the order in which the friends joined.
    EXPECT_EQ(j["to"], service.IdOf("Ann One") + "," + service.IdOf("Ben Two") + "," +
                           service.IdOf("Cat Three"));
    Modules::coinMaxInvite = 5000;
    Modules::totalCoin = 0;
    // Feeds the client's raw result to the reward code, which ties the two formats together: three
    // friends at 300 make 900.
    MessageInviteFB::RewardInviteFB(result->raw);
    EXPECT_EQ(Modules::totalCoin, 900);
}

TEST_F(FriendsTest, SharingUnlocksTheRewardCharacterWhateverTheOutcome) {
    for (bool shares : {true, false}) {
        Engine::Shutdown();
        SCOPED_TRACE(shares);
        auto& client = Client(SignedIn("Lee Player"));
        // The game state is static and survives Engine::Shutdown, so the character unlocked in the
        // first round has to be taken away again.
        Modules::listHeroUnlock = {"001"};
        // A half can be held exactly in a float, so the text can be compared as 1234.5.
        Modules::totalScore = 1234.5f;
        EXPECT_FALSE(Modules::CheckReceivedFB());
        Modules::ClickShareFB();
        ASSERT_NE(client.sharePage(), nullptr);
        Click(client.sharePage(), shares ? "Panel/ButtonShare" : "Panel/ButtonCancel");
        // Waits for the reward in both rounds; cancelling the page has to lead to it too.
        ASSERT_TRUE(Wait([&] { return Modules::CheckReceivedFB(); }));
        EXPECT_EQ(SaveLoadData::LoadData("SaveHeroUnlock", true), "001;002");
        EXPECT_EQ(client.sharePage(), nullptr);
        auto feed = service.With([&] { return service.feed; });
        // The post is what tells the rounds apart: one after sharing, none after cancelling.
        ASSERT_EQ(feed.size(), shares ? 1u : 0u);
        if (shares) {
            EXPECT_EQ(feed[0].name, "Pelmora");
            EXPECT_NE(feed[0].description.find("I scored 1234.5"), std::string::npos)
                << feed[0].description;
            EXPECT_EQ(feed[0].link, Modules::linkChange + "?index=0");
        }
        // Clears the first round's post so that the second can expect none; the comma only gives
        // With a value to return.
        service.With([&] { return service.feed.clear(), 0; });
    }
    // Character 002 is already unlocked by the rounds above, so another reward must leave the list
    // as it is.
    Modules::RewardShareFB(true);
    EXPECT_EQ(Modules::listHeroUnlock, (StringList{"001", "002"})) << "never twice";
}

}  // namespace
}  // namespace zarvel::test
