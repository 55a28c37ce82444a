#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/scorepost/PostedReplay.h"
#include "common/scorepost/ScoreSignature.h"
#include "online/AvatarPictures.h"
#include "online/GetCountryPlayer.h"
#include "online/LoadListEnemy.h"
#include "online/ScoreRequests.h"
#include "online/SealedPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/http/LoopbackServer.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/replay/ReplayFile.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using namespace platform;

// Returns the first field of that name. The marker for an absent field keeps a field left out from
// passing for one sent empty or as "Null".
std::string Field(const HttpForm& form, const std::string& name) {
    for (const auto& [k, v] : form.fields())
        if (k == name) return v;
    return "<missing>";
}

using ScoreRequestsTest = StateFixture;

TEST_F(ScoreRequestsTest, ThePostSendsTheBestScoreRoundedToEvenAndNullForEmptyFields) {
    struct Case {
        float score;
        const char* sent;
    } cases[] = {{1234.5f, "1234"}, {1235.5f, "1236"}, {99.4f, "99"}, {0, "0"}};
    Modules::fbLinkAvatar = "";
    for (const auto& c : cases) {
        Modules::totalScore = c.score;
        auto form = ScoreRequests::PostForm();
        EXPECT_EQ(Field(form, "score"), c.sent) << c.score;
        EXPECT_EQ(Field(form, "avatar"), "Null");
        EXPECT_EQ(Field(form, "country"), "Null");
        EXPECT_EQ(Field(form, "table"), "useZarvel");
    }
    std::vector<std::string> order;
    const auto form = ScoreRequests::PostForm();
    for (const auto& [k, v] : form.fields()) order.push_back(k);
    // The nine fields, the post's number, then the device key (until the service has
    // filed it) and the signature over the nine and the number.
    EXPECT_EQ(order,
              (std::vector<std::string>{"table", "idUser", "name", "avatar", "score", "country",
                                        "win", "lose", "fail", "seq", "key", "sign"}));
    zarvel::score::ScorePostFields fields;
    std::string* slots[] = {&fields.table,  &fields.idUser,  &fields.name,
                            &fields.avatar, &fields.score,   &fields.country,
                            &fields.win,    &fields.lose,    &fields.fail,
                            &fields.seq};
    for (size_t i = 0; i < 10; ++i) *slots[i] = form.fields()[i].second;
    EXPECT_TRUE(
        zarvel::score::ScoreSignature::Check(Field(form, "key"), fields, Field(form, "sign")));
    EXPECT_EQ(Field(form, "key"), ScoreRequests::DeviceKey()) << "one key for the device";
    // Once a post is accepted the key stays home; the signature still goes along.
    ASSERT_TRUE(ScoreRequests::ApplyPostReply("Done"));
    const auto later = ScoreRequests::PostForm();
    EXPECT_EQ(Field(later, "key"), "<missing>");
    EXPECT_NE(Field(later, "sign"), "<missing>");
    SaveLoadData::SaveData(GetCountryPlayer::nameVarCodeCountry, "VN", true);
    EXPECT_EQ(Field(ScoreRequests::BoardForm(ScoreRequests::Board::Country), "country"), "VN");
}

TEST_F(ScoreRequestsTest, TheSigningKeyIsKeptSealedAndAnOlderPlainKeyIsKept) {
    // An earlier version kept the key in the clear; the service knows that one.
    const std::string old = zarvel::score::ScoreSignature::NewDeviceKey();
    SaveLoadData::SaveData("SaveScoreKey", old, true);
    // The first call takes the plain key over and removes the plain copy, so the second call has
    // to find the same key in sealed form.
    EXPECT_EQ(ScoreRequests::DeviceKey(), old);
    EXPECT_EQ(ScoreRequests::DeviceKey(), old) << "read back sealed";
    EXPECT_EQ(SaveLoadData::LoadData("SaveScoreKey", true), "") << "the plain copy is gone";
    // Writes the preferences out, so that the search below reads the file as it stands after the
    // key was sealed.
    PlayerPrefs::Save();
    std::ifstream file(dir / PlayerPrefs::kFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.find(old), std::string::npos) << "never in the clear";
}

TEST_F(ScoreRequestsTest, EveryPostHasAGreaterNumber) {
    int64_t last = 0;
    for (int i = 0; i < 5; ++i) {
        const std::string seq = Field(ScoreRequests::PostForm(), "seq");
        const auto n = zarvel::score::ScoreSignature::ParseSeq(seq);
        ASSERT_TRUE(n) << seq;
        EXPECT_GT(*n, last);
        last = *n;
    }
    // A number from a clock that ran ahead is kept: the next one is greater still.
    SaveLoadData::SaveData("SaveScorePostNumber", "999999999999999", true);
    EXPECT_EQ(Field(ScoreRequests::PostForm(), "seq"), "1000000000000000");
}

TEST_F(ScoreRequestsTest, EachKeyHasItsOwnPlayerAndATakenIdIsLeftBehind) {
    const std::string key = ScoreRequests::DeviceKey();
    const std::string id = ScoreRequests::PlayerId();
    EXPECT_NE(id, ScoreRequests::DeviceId()) << "a new profile's own player";
    EXPECT_EQ(Field(ScoreRequests::PostForm(), "idUser"), id);
    EXPECT_EQ(ScoreRequests::PlayerId(), id) << "kept";
    // The service has another key under this id: the next post is a fresh player's.
    EXPECT_FALSE(ScoreRequests::ApplyPostReply("Key already registered"));
    const auto next = ScoreRequests::PostForm();
    EXPECT_NE(Field(next, "idUser"), id);
    EXPECT_EQ(Field(next, "key"), key) << "offered again, for the new id";
    // A lost key (the installation's sealing key gone) comes back as a new key and player.
    const std::string before = ScoreRequests::PlayerId();
    std::filesystem::remove(dir / SealedPrefs::kKeyFile);
    EXPECT_NE(ScoreRequests::DeviceKey(), key);
    EXPECT_NE(ScoreRequests::PlayerId(), before);
}

TEST_F(ScoreRequestsTest, AnInstallationFromBeforeGoesOnAsTheDevice) {
    // A key of an earlier version, filed by the service under the device id.
    SaveLoadData::SaveData("SaveScoreKey", zarvel::score::ScoreSignature::NewDeviceKey(), true);
    SaveLoadData::SaveData("SaveScoreKeyKnown", "1", true);
    EXPECT_EQ(Field(ScoreRequests::PostForm(), "idUser"), ScoreRequests::DeviceId());
    EXPECT_EQ(Field(ScoreRequests::PostForm(), "key"), "<missing>");
}

TEST_F(ScoreRequestsTest, AvatarsAreFetchedOnlyFromTheAllowedHosts) {
    LoopbackServer other;
    std::atomic<int> hits{0};
    other.server.Get("/a.png", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("not a picture", "image/png");
    });
    Modules::SetServiceBases("http://127.0.0.1:8780", "http://127.0.0.1:8780");
    AvatarPictures::SetAllowedHosts({}, "http://127.0.0.1:9000/graph");
    const struct {
        std::string url;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8780/graph/1/picture", true},
        {"http://127.0.0.1:9000/graph/1/picture", true},
        {"https://graph.facebook.com/1/picture?g&width=128&height=128", true},
        {"http://127.0.0.1:22/", false},
        {"http://127.0.0.1/a.png", false},
        {other.Url("/a.png"), false},
        {"https://evil.example/a.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(AvatarPictures::Allowed(c.url), c.allowed) << c.url;
    // A board row naming another host: answered at once with no picture, nothing asked.
    auto* pictures = GameObject::Create("Pictures")->AddComponent<AvatarPictures>();
    bool answered = false;
    pictures->Download(other.Url("/a.png"), [&](AvatarPictures::SpriteRef s) {
        answered = true;
        EXPECT_EQ(s, nullptr);
    });
    EXPECT_TRUE(answered);
    EXPECT_EQ(pictures->pending(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(hits, 0);
    // Named by the setting, it is fetched.
    AvatarPictures::SetAllowedHosts({other.Url("").substr(7)});
    EXPECT_TRUE(AvatarPictures::Allowed(other.Url("/a.png")));
    AvatarPictures::SetAllowedHosts({});
}

// The reply has to equal "Done" exactly: other case, a trailing space or an empty body is a
// refusal, and the counters keep their values.
TEST_F(ScoreRequestsTest, OnlyExactlyDoneClearsTheRaceCounters) {
    for (const char* refusal : {"done", "Done ", "", "Error"}) {
        Modules::winNow = 2;
        EXPECT_FALSE(ScoreRequests::ApplyPostReply(refusal)) << refusal;
        EXPECT_EQ(Modules::winNow, 2) << refusal;
    }
    // winNow is still 2 from the refusals above, so one accepted reply is seen to clear both
    // counters.
    Modules::loseNow = 1;
    EXPECT_TRUE(ScoreRequests::ApplyPostReply("Done"));
    EXPECT_EQ(Modules::winNow, 0);
    EXPECT_EQ(Modules::loseNow, 0);
}

// The index is the line's place in the reply, not in the result: the blank line uses up number 1,
// so Bob has index 2 but stands at rows[1]. A fourth field does no harm, and "bad", having a
// single field, gives no row.
TEST_F(ScoreRequestsTest, BoardLinesKeepTheirNumbersAndSkipBlankOnes) {
    auto rows = ScoreRequests::ParseBoard("Ann;Null;900\n\nBob;http://a/b.png;800;extra\nbad\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].index, 0);
    EXPECT_EQ(rows[0].name, "Ann");
    EXPECT_EQ(rows[1].index, 2);
    EXPECT_EQ(rows[1].avatar, "http://a/b.png");
    EXPECT_EQ(rows[1].value, "800");
    EXPECT_TRUE(ScoreRequests::ParseBoard("null").empty());
    EXPECT_TRUE(ScoreRequests::ParseBoard("").empty());
}

TEST_F(ScoreRequestsTest, RowsCarryTheVerifiedMarkOfTheWorldAndCountryBoards) {
    const auto rows = ScoreRequests::ParseBoard(
        "Ann;Null;900;1\nBob;Null;800;0\nCy;Null;700\nDee;Null;600;1;more\nEd;Null;5;yes\n");
    ASSERT_EQ(rows.size(), 5u);
    const bool marks[] = {true, false, false, true, false};
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].verified, marks[i]) << i;
    EXPECT_EQ(rows[3].value, "600");
    using B = ScoreRequests::Board;
    EXPECT_EQ(Field(ScoreRequests::BoardForm(B::World), "verified"), "mark");
    EXPECT_EQ(Field(ScoreRequests::BoardForm(B::Country), "verified"), "mark");
    EXPECT_EQ(Field(ScoreRequests::BoardForm(B::Multiplayer), "verified"), "<missing>");
}

// The post brings the best run's replay only when it is the run of the best score posted.
TEST_F(ScoreRequestsTest, TheBestRunsReplayGoesWithItsOwnScoreOnly) {
    ReplayFile run;
    run.gameVersion = ReplayFile::GameVersion();
    run.frameTicks = {1, 1};
    run.result.score = 1234.4f;
    const std::string bytes = run.Encode();
    ASSERT_FALSE(bytes.empty());
    struct Case {
        const char* what;
        const char* folder;  // "" for none set
        std::string file;    // best.zrpl, none when empty
        float best;
        bool sent;
    };
    const Case cases[] = {
        {"its own score", "replays", bytes, 1234.4f, true},
        {"the same after rounding", "replays", bytes, 1233.6f, true},
        {"another best", "replays", bytes, 1300.0f, false},
        {"no folder", "", bytes, 1234.4f, false},
        {"no replay yet", "replays", "", 1234.4f, false},
        {"not a replay", "replays", "ZRPL and then nothing", 1234.4f, false},
    };
    for (const Case& c : cases) {
        const std::string folder = dir / (std::string("replays ") + c.what);
        std::filesystem::create_directories(folder);
        if (!c.file.empty()) std::ofstream(folder + "/best.zrpl", std::ios::binary) << c.file;
        ScoreRequests::SetReplayFolder(*c.folder ? folder : "");
        Modules::totalScore = c.best;
        const std::string sent = Field(ScoreRequests::PostForm(), "replay");
        if (c.sent) {
            std::string decoded;
            EXPECT_TRUE(zarvel::score::PostedReplay::FromBase64(sent, decoded)) << c.what;
            EXPECT_EQ(decoded, bytes) << c.what;
        } else {
            EXPECT_EQ(sent, "<missing>") << c.what;
        }
    }
    ScoreRequests::SetReplayFolder("");
}

// The rival list against a real HTTP server that answers like the score service.
class RivalList : public StateFixture {
protected:
    // The base set-up runs first, so that it cannot undo the service addresses set after it.
    void SetUp() override {
        StateFixture::SetUp();
        Modules::SetServiceBases(server.Url(""), server.Url(""));
        server.server.Post("/PostScoreZarvel.php",
                           [this](const httplib::Request&, httplib::Response& res) {
                               ++posts;
                               res.set_content(postReply, "text/plain");
                           });
        server.server.Post("/GetScoreCountryZarvel.php", [this](const httplib::Request& req,
                                                                httplib::Response& res) {
            ++boards;
            // The handler runs on a server thread while the test reads the same string, so both
            // sides take the lock.
            std::lock_guard lock(mutex);
            country = req.get_param_value("country");
            res.set_content("Ann;Null;1200\nBob;http://x/b.png;1000\nCid;Null;999\n", "text/plain");
        });
    }
    // Game seconds, with real time passing too, so loopback replies arrive as they would.
    void Seconds(float s) {
        // Sixty frames make one game second. With 2 ms of sleep per frame, Seconds(2) runs 120
        // frames and takes at least 240 ms of real time.
        for (int i = 0; i < int(s * 60); ++i) {
            Engine::Get().Frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    LoopbackServer server;
    // The handler reads this without a lock, so a test changes it before the loader starts.
    std::string postReply = "Done";
    // Atomic because the handlers raise them away from the test's own thread.
    std::atomic<int> posts{0}, boards{0};
    std::mutex mutex;
    std::string country;
};

// The three rows lie around the best score of 1000: 1200 above it, 1000 equal and so kept, 999
// just below and dropped. The three lists stay parallel, one entry per rival at the same position.
TEST_F(RivalList, CountryRowsAtOrAboveTheBestScoreBecomeRivals) {
    Modules::totalScore = 1000;
    Modules::winNow = 3;
    auto* loader = GameObject::Create("Resources")->AddComponent<LoadListEnemy>();
    loader->CallStart();
    Seconds(2);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(boards, 1);
    EXPECT_EQ(Modules::winNow, 0);
    EXPECT_EQ(Modules::fbNameEnemy, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(Modules::fbHighScore, (std::vector<float>{1200, 1000}));
    EXPECT_EQ(Modules::fbAvatarEnemy, (std::vector<std::string>{"Null", "http://x/b.png"}));
    std::lock_guard lock(mutex);
    EXPECT_EQ(country, "Null");
}

TEST_F(RivalList, ARefusedPostKeepsThePollWaitingAndTheCounters) {
    postReply = "Refused";
    Modules::winNow = 3;
    auto* loader = GameObject::Create("Resources")->AddComponent<LoadListEnemy>();
    loader->CallStart();
    Seconds(3);
    EXPECT_EQ(posts, 1);  // not repeated
    EXPECT_EQ(boards, 0);
    EXPECT_FALSE(loader->statusPost);
    EXPECT_TRUE(loader->IsInvoking(&LoadListEnemy::PostScoreWorld));
    EXPECT_EQ(Modules::winNow, 3);
    EXPECT_TRUE(Modules::fbNameEnemy.empty());
}

}  // namespace
}  // namespace zarvel::test
