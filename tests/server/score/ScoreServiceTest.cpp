// The score service as the game meets it: the real program on a loopback port, on each
// storage backend.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "DailyRecords.h"
#include "Numbered.h"
#include "common/scorepost/ScoreSignature.h"
#include "ServiceFixture.h"

namespace zarvel::score::test {
namespace {

using Rowset = std::vector<std::vector<std::string>>;

class ScoreServiceTest : public ServiceFixture {
protected:
    // Runs SQL on this test's database directly, as an older version of the service left it.
    void Execute(const std::string& sql) {
        if (GetParam() == Backend::SQLite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(db_.substr(7).c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
            const std::string message = error ? error : "";
            sqlite3_free(error);
            sqlite3_close(db);
            ASSERT_EQ(rc, SQLITE_OK) << message;
        } else {
            PGconn* conn = PQconnectdb(db_.c_str());
            PGresult* r = PQexec(conn, sql.c_str());
            const ExecStatusType status = PQresultStatus(r);
            const std::string message = PQerrorMessage(conn);
            PQclear(r);
            PQfinish(conn);
            ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << message;
        }
    }
};

TEST_P(ScoreServiceTest, AcceptedPostAnswersExactlyDoneAndFillsEveryBoard) {
    StartService();
    // The numbers are the score, the wins and two further counters. The score shows up on the
    // world and country boards, the wins on the multiplayer board.
    const Reply r = Post({"dev01", "Ann", "Null", "VN", 1234, 2, 1, 0});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "1234"}}));
    EXPECT_EQ(Country("VN"), (Rowset{{"Ann", "Null", "1234"}}));
    EXPECT_EQ(Multiplayer(), (Rowset{{"Ann", "Null", "2"}}));
}

TEST_P(ScoreServiceTest, BestScoreIsNeverLoweredAndCountersAddUp) {
    StartService();
    ASSERT_EQ(Post({"dev01", "Ann", "Null", "VN", 500, 1, 0, 0}).body, "Done");
    // A lower score still updates the name and country and adds the counters.
    ASSERT_EQ(Post({"dev01", "Anna", "Null", "FR", 300, 2, 3, 1}).body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Anna", "Null", "500"}}));
    // A player has one row that moves with the country, so after the post from FR nothing is left
    // on the VN board.
    EXPECT_EQ(Country("VN"), Rowset{});
    EXPECT_EQ(Country("FR"), (Rowset{{"Anna", "Null", "500"}}));
    // 1 + 2 wins; the two posts' other counters do not show on this board.
    EXPECT_EQ(Multiplayer(), (Rowset{{"Anna", "Null", "3"}}));
    ASSERT_EQ(Post({"dev01", "Anna", "Null", "FR", 700, 0, 0, 0}).body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Anna", "Null", "700"}}));
    // A post with 0 wins leaves the sum at 3.
    EXPECT_EQ(Multiplayer(), (Rowset{{"Anna", "Null", "3"}}));
}

TEST_P(ScoreServiceTest, NullFieldsAreKeptAsNull) {
    StartService();
    // The text "Null" is a legal name, avatar and country, and comes back as it was sent.
    ASSERT_EQ(Post({"dev01", "Null", "Null", "Null", 42}).body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Null", "Null", "42"}}));
    // Players without a country share a board that is asked for with the same text.
    EXPECT_EQ(Country("Null"), (Rowset{{"Null", "Null", "42"}}));
    // Nobody has won a race yet: the multiplayer board is empty.
    EXPECT_EQ(Client()
                  .Post("/GetDataMultiplayerZarvel.php", {{"table", "useZarvel"}, {"limit", "30"}})
                  .body,
              "null");
}

TEST_P(ScoreServiceTest, BoardsOrderByValueThenByWhoReachedItFirst) {
    StartService();
    for (const Player& p :
         {Player{"a0001", "A", "Null", "VN", 100, 1}, Player{"b0001", "B", "Null", "VN", 200, 2},
          Player{"c0001", "C", "Null", "VN", 100, 1}, Player{"d0001", "D", "Null", "VN", 200, 2}})
        ASSERT_EQ(Post(p).body, "Done");
    // Posting the same best again does not make A any earlier or later.
    ASSERT_EQ(Post({"a0001", "A", "Null", "VN", 100}).body, "Done");
    // Joins the first column, the names, so that a whole order can be compared as one short
    // string.
    auto names = [](const Rowset& rows) {
        std::string out;
        for (const auto& r : rows) out += r.at(0);
        return out;
    };
    // B and D have 200, A and C have 100, and within each pair the earlier post ranks first: B, D,
    // A, C. The wins are 2 and 1 in the same pattern, so all three boards agree.
    EXPECT_EQ(names(World()), "BDAC");
    EXPECT_EQ(names(Country("VN")), "BDAC");
    EXPECT_EQ(names(Multiplayer()), "BDAC");
    // C reaches 200 last, so it ranks after B and D.
    ASSERT_EQ(Post({"c0001", "C", "Null", "VN", 200, 1}).body, "Done");
    // A stays at 100 and drops to last place.
    EXPECT_EQ(names(World()), "BDCA");
    // C's second win gives it 2 wins, reached after B and D reached theirs.
    EXPECT_EQ(names(Multiplayer()), "BDCA");
}

TEST_P(ScoreServiceTest, LimitIsCappedAtThirty) {
    StartService();
    // The scores run from 1000 to 1034 and the wins from 1 to 35, so there are no ties and each
    // board has five rows more than the cap.
    for (int i = 0; i < 35; ++i)
        ASSERT_EQ(
            Post({Numbered("player", i), Numbered("P", i), "Null", "JP", 1000 + i, i + 1}).body,
            "Done");
    EXPECT_EQ(World("30").size(), 30u);
    EXPECT_EQ(World("100").size(), 30u);
    EXPECT_EQ(World("5").size(), 5u);
    EXPECT_EQ(World("5").front(), (std::vector<std::string>{"P34", "Null", "1034"}));
    // The top thirty scores are 1034 down to 1005, so P5 is the last row that fits.
    EXPECT_EQ(World("30").back(), (std::vector<std::string>{"P5", "Null", "1005"}));
    EXPECT_EQ(Country("JP").size(), 30u);
    EXPECT_EQ(Multiplayer().size(), 30u);
    // A limit that is too large is cut to 30, but one that is zero, negative, empty or not a
    // number is answered with "null". A missing limit, tested below, counts as 30.
    for (const char* bad : {"0", "-1", "ten", ""})
        EXPECT_EQ(
            Client().Post("/GetScoreZarvel.php", {{"table", "useZarvel"}, {"limit", bad}}).body,
            "null")
            << bad;
    EXPECT_EQ(Rows(Client().Post("/GetScoreZarvel.php", {{"table", "useZarvel"}}).body).size(),
              30u);
}

TEST_P(ScoreServiceTest, CountryBoardMatchesTheCountryTextExactly) {
    StartService();
    // Codes of the language table that are not ISO codes are boards of their own.
    for (const Player& p :
         {Player{"p0001", "Viet", "Null", "VN", 10}, Player{"p0002", "Czech", "Null", "HK", 20},
          Player{"p0003", "Serb", "Null", "SP", 30}, Player{"p0004", "Greek", "Null", "JR", 40},
          Player{"p0005", "Nobody", "Null", "Null", 50}})
        ASSERT_EQ(Post(p).body, "Done");
    // Exactly one row comes back, so the other four players' countries are not mixed in.
    EXPECT_EQ(Country("HK"), (Rowset{{"Czech", "Null", "20"}}));
    EXPECT_EQ(Country("JR"), (Rowset{{"Greek", "Null", "40"}}));
    EXPECT_EQ(Country("Null"), (Rowset{{"Nobody", "Null", "50"}}));
    EXPECT_EQ(Country("DE"), Rowset{});
    // "hk" and "null" differ only in case from boards that have rows, so a lookup that ignored
    // case would show up here.
    for (const char* bad : {"hk", "H", "HKG", "null", ""})
        EXPECT_EQ(Client()
                      .Post("/GetScoreCountryZarvel.php",
                            {{"table", "useZarvel"}, {"limit", "30"}, {"country", bad}})
                      .body,
                  "null")
            << bad;
    // Without a country there is no board to choose, and the answer is "null" rather than the
    // world board.
    EXPECT_EQ(Client().Post("/GetScoreCountryZarvel.php", {{"table", "useZarvel"}}).body, "null");
}

TEST_P(ScoreServiceTest, EmptyBoardsAndWrongTablesAnswerNull) {
    StartService();
    // Nothing has been posted yet: an empty board is answered with the word "null", not with an
    // empty body.
    EXPECT_EQ(Client().Post("/GetScoreZarvel.php", {{"table", "useZarvel"}, {"limit", "30"}}).body,
              "null");
    // Puts a row on the world and VN boards, so that on those two the "null" answers below come
    // from the wrong table name and not from an empty board.
    ASSERT_EQ(Post({"dev01", "Ann", "Null", "VN", 5}).body, "Done");
    for (const char* path :
         {"/GetScoreZarvel.php", "/GetScoreCountryZarvel.php", "/GetDataMultiplayerZarvel.php"})
        EXPECT_EQ(
            Client().Post(path, {{"table", "users"}, {"limit", "30"}, {"country", "VN"}}).body,
            "null")
            << path;
}

// Every refused post: a short reason that is not "Done", no error page, nothing stored.
TEST_P(ScoreServiceTest, RefusesEveryMalformedPost) {
    StartService();
    // The valid post from which the cases below are derived. Each of them spoils one thing, so a
    // refusal can be traced to it, and the form itself must be accepted at the end.
    const Form good = Player{"dev01", "Ann", "Null", "VN", 10}.ToForm();
    // Replaces a field's value in place, keeping the order. A misspelt field name would change
    // nothing, and the case would then fail because the post is answered "Done".
    auto with = [&](const std::string& field, const std::string& value) {
        Form f = good;
        for (auto& [n, v] : f)
            if (n == field) v = value;
        return FormClient::Encode(f);
    };
    // Leaves the field out altogether, which is a different case from sending it empty.
    auto without = [&](const std::string& field) {
        Form f;
        for (const auto& kv : good)
            if (kv.first != field) f.push_back(kv);
        return FormClient::Encode(f);
    };
    // Several cases sit one past a limit: 65 bytes, 513 bytes, 1000000001 and 1001. The avatar is
    // 27 bytes of address plus 486 letters, 513 in all, on an allowed host, so that its length is
    // what gets it refused.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"no table", without("table")},
        {"no idUser", without("idUser")},
        {"no score", without("score")},
        {"no country", without("country")},
        {"no win", without("win")},
        {"other table", with("table", "users")},
        {"empty idUser", with("idUser", "")},
        {"idUser Null", with("idUser", "Null")},
        {"idUser with a space", with("idUser", "dev 01")},
        {"idUser of 65 bytes", with("idUser", std::string(65, 'x'))},
        {"name of 65 bytes", with("name", std::string(65, 'n'))},
        {"name not UTF-8", with("name", "Ann\xff")},
        {"avatar of 513 bytes",
         with("avatar", "https://graph.facebook.com/" + std::string(486, 'a'))},
        {"negative score", with("score", "-1")},
        {"score past 10^9", with("score", "1000000001")},
        {"score with letters", with("score", "12a")},
        {"score as exponent", with("score", "1e3")},
        {"fractional score", with("score", "12.5")},
        {"empty score", with("score", "")},
        {"win past the cap", with("win", "1001")},
        {"negative lose", with("lose", "-1")},
        {"fail not a number", with("fail", "x")},
        {"lowercase country", with("country", "vn")},
        {"three-letter country", with("country", "VNM")},
        {"one-letter country", with("country", "V")},
        {"empty country", with("country", "")},
        {"bad key", FormClient::Encode(good) + "&key=abc"},
        {"bad sign", FormClient::Encode(good) + "&sign=" + std::string(64, 'z')},
        {"malformed escape", FormClient::Encode(good) + "&x=%zz"},
        {"repeated field", FormClient::Encode(good) + "&score=99"},
        {"body over 8 KB", FormClient::Encode(good) + "&pad=" + std::string(8300, 'p')},
        {"body over 64 KB", FormClient::Encode(good) + "&pad=" + std::string(70000, 'p')},
    };
    for (const auto& c : cases) {
        // The body goes out as it is, because a Form could not express a malformed escape.
        const Reply r = Client().PostRaw("/PostScoreZarvel.php", c.body);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.status, 200) << c.what;
        EXPECT_NE(r.body, "Done") << c.what;
        EXPECT_FALSE(r.body.empty()) << c.what;
        // A reason has to stay short, even for the cases with very large bodies.
        EXPECT_LT(r.body.size(), 64u) << c.what << ": " << r.body;
        EXPECT_EQ(r.body.find('<'), std::string::npos) << c.what << ": " << r.body;
    }
    EXPECT_EQ(World(), Rowset{});
    // The service is still there and the good post goes through.
    EXPECT_EQ(PostForm(good).body, "Done");
}

TEST_P(ScoreServiceTest, NameWithSeparatorsCannotForgeRows) {
    StartService();
    // Sent through unchanged, this name would end Ann's kind of row early and add a second one for
    // "Mal" to the board.
    const std::string forged = "Eve;http://evil.example/a.png;999999999\nMal;Null;8\r";
    ASSERT_EQ(Post({"dev01", forged, "Null", "VN", 7, 1}).body, "Done");
    // Semicolons turn into commas, and the newline and the carriage return into one space each,
    // which explains the space at the end. The result is one row of three fields.
    const Rowset expected = {{"Eve,http://evil.example/a.png,999999999 Mal,Null,8 ", "Null", "7"}};
    EXPECT_EQ(World(), expected);
    EXPECT_EQ(Country("VN"), expected);
    EXPECT_EQ(Multiplayer(), (Rowset{{expected[0][0], "Null", "1"}}));
}

TEST_P(ScoreServiceTest, AvatarIsKeptOnlyFromAllowedHosts) {
    StartService();
    const std::string self = Numbered("http://127.0.0.1:", service_.Port()) + "/a.png";
    const struct {
        std::string avatar;
        bool kept;
    } cases[] = {
        {"https://graph.facebook.com/1234/picture?g&width=128&height=128", true},
        {"HTTPS://Graph.Facebook.com/1234/picture", true},
        {self, true},
        // The service's host, but another service on it.
        {"http://127.0.0.1:22/", false},
        {"http://127.0.0.1/a.png", false},
        {"https://graph.facebook.com:8443/a.png", false},
        {"https://evil.example/a.png", false},
        {"https://graph.facebook.com.evil.example/a.png", false},
        {"https://graph.facebook.com@evil.example/a.png", false},
        {"ftp://graph.facebook.com/a.png", false},
        {"javascript:alert(1)", false},
        {"https://graph.facebook.com/a;b.png", false},
        {"https://graph.facebook.com/a b.png", false},
        {"", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = Numbered("dev", ++n) + "xx";
        ASSERT_EQ(Post({id, Numbered("N", n), c.avatar, "BR", 100 - n}).body, "Done") << c.avatar;
    }
    const Rowset rows = World();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][1], cases[i].kept ? cases[i].avatar : "Null") << cases[i].avatar;
}

TEST_P(ScoreServiceTest, SignedPostsOfAKnownDeviceAreCheckedAndForgeriesRefused) {
    StartService();
    const std::string key = ScoreSignature::NewDeviceKey();
    const std::string otherKey = ScoreSignature::NewDeviceKey();
    Player me{"dev01", "Ann", "Null", "VN", 100};
    // An old client that never registered keeps working until it registers.
    ASSERT_EQ(Post(me).body, "Done");
    // A registration whose signature does not match its key registers nothing.
    Form badRegistration = me.Signed(key, true);
    // Overwrites the last field of the signed form with a signature made by the other key over no
    // fields at all.
    badRegistration.back().second = ScoreSignature::Sign(otherKey, {});
    EXPECT_NE(PostForm(badRegistration).body, "Done");
    me.score = 150;
    // An unsigned post still goes through, which shows that the failed attempt did not register
    // the key.
    ASSERT_EQ(Post(me).body, "Done");
    // First use of the key: registered.
    me.score = 200;
    ASSERT_EQ(PostForm(me.Signed(key, true)).body, "Done");
    // Sending the same key again (the game does until a "Done") is fine.
    me.score = 210;
    ASSERT_EQ(PostForm(me.Signed(key, true)).body, "Done");
    me.score = 250;
    ASSERT_EQ(PostForm(me.Signed(key, false)).body, "Done");

    // Same idUser with a far higher score and another name, so a single forgery let through would
    // be visible on the board.
    Player forger = me;
    forger.score = 999999;
    forger.name = "Mallory";
    EXPECT_NE(Post(forger).body, "Done") << "unsigned";
    EXPECT_NE(PostForm(forger.Signed(otherKey, false)).body, "Done") << "signed by another key";
    EXPECT_NE(PostForm(forger.Signed(otherKey, true)).body, "Done") << "another key offered";
    Form tampered = me.Signed(key, false);
    // Counting from 0, the fields are table, idUser, name, avatar and score. The signature was
    // made over 250 and no longer fits.
    tampered[4].second = "999999";  // the score, after signing
    EXPECT_NE(PostForm(tampered).body, "Done") << "changed after signing";
    // The best is the last properly signed score, still under the name Ann.
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "250"}}));

    // The key survives a restart of the service.
    RestartService();
    // This unsigned post is refused by the restarted service, so the registration must have come
    // from storage and not from memory.
    EXPECT_NE(Post(forger).body, "Done");
    me.score = 300;
    EXPECT_EQ(PostForm(me.Signed(key, false)).body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "300"}}));
}

TEST_P(ScoreServiceTest, ReplayedSignedPostsAddNothing) {
    StartService();
    const std::string key = ScoreSignature::NewDeviceKey();
    Player me{"dev01", "Ann", "Null", "VN", 100, 5};
    const Form registration = me.Signed(key, true, 1);
    ASSERT_EQ(PostForm(registration).body, "Done");
    EXPECT_EQ(Multiplayer(), (Rowset{{"Ann", "Null", "5"}}));
    // The same post copied off the wire, three times, and once more after a restart.
    for (int i = 0; i < 3; ++i) {
        const Reply again = PostForm(registration);
        EXPECT_EQ(again.status, 403);
        EXPECT_EQ(again.body, "Replayed post");
    }
    RestartService();
    EXPECT_EQ(PostForm(registration).body, "Replayed post");
    EXPECT_EQ(Multiplayer(), (Rowset{{"Ann", "Null", "5"}}));
    // The game's next post counts; an older number, or none, does not.
    me.win = 1;
    EXPECT_EQ(PostForm(me.Signed(key, false, 1700000000000)).body, "Done");
    EXPECT_EQ(PostForm(me.Signed(key, false, 1700000000000)).body, "Replayed post");
    EXPECT_EQ(PostForm(me.Signed(key, false, 2)).body, "Replayed post");
    EXPECT_EQ(PostForm(me.Signed(key, false)).body, "Unnumbered post: update the game");
    EXPECT_EQ(Multiplayer(), (Rowset{{"Ann", "Null", "6"}}));
}

TEST_P(ScoreServiceTest, DatabasesOfOlderVersionsGainPostNumbers) {
    // The players table as the service kept it before posts were numbered.
    const std::string table =
        "CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, avatar TEXT NOT NULL, "
        "country TEXT NOT NULL, score BIGINT NOT NULL, score_seq BIGINT NOT NULL, win BIGINT "
        "NOT NULL, lose BIGINT NOT NULL, fail BIGINT NOT NULL, win_seq BIGINT NOT NULL, "
        "device_key " +
        std::string(GetParam() == Backend::SQLite ? "BLOB) WITHOUT ROWID" : "BYTEA)");
    Execute(table + ";" +
            (GetParam() == Backend::SQLite
                 ? "CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO counters VALUES ('batch', 7);"
                 : "CREATE SEQUENCE score_batches;") +
            "INSERT INTO players VALUES ('dev01', 'Ann', 'Null', 'VN', 300, 1, 2, 0, 0, 1, "
            "NULL), ('dev02', 'Bob', 'Null', 'VN', 200, 2, 0, 0, 0, 0, NULL)");
    StartService();
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "300"}, {"Bob", "Null", "200"}}));
    const std::string key = ScoreSignature::NewDeviceKey();
    const Form first = Player{"dev01", "Ann", "Null", "VN", 310, 1}.Signed(key, true, 1);
    ASSERT_EQ(PostForm(first).body, "Done");
    EXPECT_EQ(PostForm(first).body, "Replayed post");
    RestartService();
    EXPECT_EQ(PostForm(first).body, "Replayed post");
    EXPECT_EQ(PostForm(Player{"dev02", "Bob", "Null", "VN", 250}.ToForm()).body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "310"}, {"Bob", "Null", "250"}}));
    EXPECT_EQ(Multiplayer(), (Rowset{{"Ann", "Null", "3"}}));
}

TEST_P(ScoreServiceTest, UnnumberedPostsOfOlderGamesNeverAddRaces) {
    StartService();
    const std::string key = ScoreSignature::NewDeviceKey();
    Player old{"dev01", "Ann", "Null", "VN", 100, 5};
    const Form post = old.Signed(key, true);
    // Taken, best score and all, but its races could be a copy's: they are not counted.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PostForm(post).body, "Done") << i;
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "100"}}));
    EXPECT_EQ(Multiplayer(), Rowset{});
    // Updated, the game numbers its posts; from then on an unnumbered one is refused.
    old.score = 120;
    EXPECT_EQ(PostForm(old.Signed(key, false, 1)).body, "Done");
    EXPECT_EQ(PostForm(post).body, "Unnumbered post: update the game");
    EXPECT_EQ(Multiplayer(), (Rowset{{"Ann", "Null", "5"}}));
}

TEST_P(ScoreServiceTest, SomeoneElsesRefusedPostsCostThePlayerNothing) {
    StartService({"--rate-user", "0.001:4"});
    const std::string key = ScoreSignature::NewDeviceKey();
    Player me{"dev01", "Ann", "Null", "VN", 100};
    ASSERT_EQ(PostForm(me.Signed(key, true)).body, "Done");
    Player forger = me;
    forger.score = 999999;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Post(forger).body, "Unsigned");
        EXPECT_EQ(PostForm(forger.Signed(ScoreSignature::NewDeviceKey(), false)).body,
                  "Bad signature");
    }
    // The player's own allowance is whole.
    me.score = 200;
    EXPECT_EQ(PostForm(me.Signed(key, false)).body, "Done");
    // Nor do copies of the player's numbered posts cost anything.
    EXPECT_EQ(PostForm(me.Signed(key, false, 1)).body, "Done");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PostForm(me.Signed(key, false, 1)).body, "Replayed post");
    EXPECT_EQ(PostForm(me.Signed(key, false, 2)).body, "Done");
    const Reply limited = PostForm(me.Signed(key, false, 3));
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body, "Too many posts");
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "200"}}));
}

TEST_P(ScoreServiceTest, RegisteredDevicesAreRefusedWhenTheSealingKeyIsLost) {
    StartService();
    const std::string key = ScoreSignature::NewDeviceKey();
    Player me{"dev01", "Ann", "Null", "VN", 100};
    ASSERT_EQ(PostForm(me.Signed(key, true)).body, "Done");
    // The device key is stored sealed: neither its text nor its bytes are in the file.
    if (GetParam() == Backend::SQLite) {
        std::ifstream file(db_.substr(7), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        std::ifstream wal(db_.substr(7) + "-wal", std::ios::binary);
        const std::string walBytes((std::istreambuf_iterator<char>(wal)), {});
        for (const std::string& needle : {key, *ScoreSignature::FromHex(key)}) {
            EXPECT_EQ(bytes.find(needle), std::string::npos);
            EXPECT_EQ(walBytes.find(needle), std::string::npos);
        }
    }
    client_.reset();
    ASSERT_EQ(service_.Stop(), 0);
    const std::string sealKey = dir_ + "/seal.key";
    std::filesystem::rename(sealKey, dir_ + "/seal.key.saved");
    // A new sealing key would refuse the player for ever: the service does not start.
    EXPECT_FALSE(service_.Start(dir_, Args({})));
    EXPECT_NE(service_.Log().find("sealing key file " + sealKey + " is missing"),
              std::string::npos)
        << service_.Log();
    EXPECT_FALSE(std::filesystem::exists(sealKey)) << "no new key was made";
    // Nor with another key in its place.
    std::ofstream(sealKey) << std::string(64, 'a') << "\n";
    EXPECT_FALSE(service_.Start(dir_, Args({})));
    EXPECT_NE(service_.Log().find("is not the one this database's device keys were sealed with"),
              std::string::npos)
        << service_.Log();
    // The key restored, the player posts on.
    std::filesystem::rename(dir_ + "/seal.key.saved", sealKey);
    StartService();
    me.score = 500;
    EXPECT_NE(Post(me).body, "Done");
    EXPECT_EQ(PostForm(me.Signed(key, false, 1)).body, "Done");
    EXPECT_EQ(World(), (Rowset{{"Ann", "Null", "500"}}));
}

TEST_P(ScoreServiceTest, InstancesOnOneDatabaseMustShareTheSealingKey) {
    StartService({"--seal-key", dir_ + "/first.key"});
    // Nobody has registered a key yet; still, a second instance with a key of its own
    // would refuse the first one's players once they did.
    std::filesystem::create_directories(dir_ + "/second");
    std::filesystem::create_directories(dir_ + "/same");
    ServiceProcess second;
    EXPECT_FALSE(second.Start(dir_ + "/second", Args({"--seal-key", dir_ + "/second.key"})));
    EXPECT_NE(second.Log().find("second.key is missing"), std::string::npos) << second.Log();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/second.key"));
    std::ofstream(dir_ + "/second.key") << std::string(64, 'b') << "\n";
    EXPECT_FALSE(second.Start(dir_ + "/second", Args({"--seal-key", dir_ + "/second.key"})));
    EXPECT_NE(second.Log().find("is not the one this database's device keys were sealed with"),
              std::string::npos)
        << second.Log();
    ServiceProcess same;
    ASSERT_TRUE(same.Start(dir_ + "/same", Args({"--seal-key", dir_ + "/first.key"}))) << same.Log();
    const std::string key = ScoreSignature::NewDeviceKey();
    ASSERT_EQ(PostForm(Player{"dev01", "Ann", "Null", "VN", 100}.Signed(key, true, 1)).body,
              "Done");
    FormClient other(same.Port());
    EXPECT_EQ(other
                  .Post("/PostScoreZarvel.php",
                        Player{"dev01", "Ann", "Null", "VN", 150}.Signed(key, false, 2))
                  .body,
              "Done");
    EXPECT_EQ(same.Stop(), 0);
}

TEST_P(ScoreServiceTest, RateLimitsRefusePerIdUserAndPerAddress) {
    // Three posts at once, then one more per 1000 seconds, so no token comes back while the test
    // runs.
    StartService({"--rate-user", "0.001:3"});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Post({"dev01", "Ann", "Null", "VN", 10 + i}).body, "Done");
    const Reply limited = Post({"dev01", "Ann", "Null", "VN", 99});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body, "Too many posts");
    // Another idUser has its own allowance, although the post comes from the same address.
    EXPECT_EQ(Post({"dev02", "Bob", "Null", "VN", 20}).body, "Done");
    // Bob leads with 20 because dev01 stands at 12, the last accepted score; the refused 99 was
    // not stored.
    EXPECT_EQ(World().front(), (std::vector<std::string>{"Bob", "Null", "20"}));

    RestartService({"--rate-address", "0.001:4"});
    // The first of the four requests this address may make. The three board reads that follow use
    // up the rest, since reads count as well as posts, so the order and number of these calls
    // matter.
    EXPECT_EQ(Post({"dev03", "Cy", "Null", "VN", 1}).body, "Done");
    EXPECT_EQ(World().size(), 3u);
    EXPECT_EQ(Country("VN").size(), 3u);
    EXPECT_EQ(Multiplayer().size(), 0u);
    const Reply post = Post({"dev04", "Di", "Null", "VN", 1});
    EXPECT_EQ(post.status, 429);
    EXPECT_EQ(post.body, "Too many requests");
    const Reply board =
        Client().Post("/GetScoreZarvel.php", {{"table", "useZarvel"}, {"limit", "30"}});
    // A refused board request carries the status 429 but keeps the body "null", the same as an
    // empty board, while a refused post gets a reason in words.
    EXPECT_EQ(board.status, 429);
    EXPECT_EQ(board.body, "null");
}

TEST_P(ScoreServiceTest, MissionAndChallengeOfTheDayInTheGamesRecordFormat) {
    StartService();
    // Loads the same records in the test itself, so the expected answer is worked out apart from
    // the service.
    const DailyRecords records = DailyRecords::Load(ZARVEL_SCORE_CONTENT_DIR);
    // Taken before the requests, so that a change of day in between can be noticed.
    const int64_t today = DailyRecords::Today();
    const Reply mission = Client().Post("/GetMissions.php", {{"table", "MissionsQuvix"}});
    const Reply challenge = Client().Post("/GetChallenge.php", {{"table", "ChallengeQuvix"}});
    ASSERT_EQ(mission.status, 200);
    // The day may have turned between the request and this line.
    if (DailyRecords::Today() != today) GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(mission.body, records.Mission(today));
    EXPECT_EQ(challenge.body, records.Challenge(today));

    const auto m = Rows(mission.body);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].size(), 6u) << mission.body;
    // The stamp is the date in UTC as eight digits, so the record's day must turn at midnight UTC
    // and not at local midnight.
    const std::time_t now = std::time(nullptr);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d", std::gmtime(&now));
    EXPECT_EQ(m[0][1], stamp);
    for (int i : {2, 3, 4, 5})
        EXPECT_EQ(m[0][i].find_first_not_of("0123456789"), std::string::npos) << mission.body;
    // The digits-only check above rules out a minus sign, so this bounds the field to 0 through 4.
    EXPECT_LT(std::stoi(m[0][4]), 5);

    const auto c = Rows(challenge.body);
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].size(), 5u) << challenge.body;
    EXPECT_EQ(c[0][1], stamp);
    EXPECT_EQ(c[0][2].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    // The last field is a pair of numbers with the smaller one first, such as "3,7". Without a
    // comma there would be nothing to split, hence the ASSERT.
    const size_t comma = c[0][4].find(',');
    ASSERT_NE(comma, std::string::npos);
    EXPECT_LT(std::stoi(c[0][4].substr(0, comma)), std::stoi(c[0][4].substr(comma + 1)));

    // The two addresses do not accept each other's table name, and a missing table is refused as
    // well.
    EXPECT_EQ(Client().Post("/GetMissions.php", {{"table", "ChallengeQuvix"}}).body, "null");
    EXPECT_EQ(Client().Post("/GetChallenge.php", {}).body, "null");
}

TEST_P(ScoreServiceTest, LinkServiceRedirectsToTheGamePageAndServesTheIcon) {
    StartService({"--game-page", "https://zarvel.example/play?from=share"});
    // index=0 leads to the page given at the start, with its own query kept as it was; another
    // index, 7 below, finds nothing.
    const Reply link = Client().Get("/Others/ChangeLink.php?index=0");
    EXPECT_EQ(link.status, 302);
    EXPECT_EQ(link.location, "https://zarvel.example/play?from=share");
    EXPECT_EQ(Client().Get("/Others/ChangeLink.php?index=7").status, 404);

    const Reply icon = Client().Get("/Others/Icons/IconPelmora.png");
    ASSERT_EQ(icon.status, 200);
    // libpng wants a zeroed structure with the version set before the first call. Reading the
    // header is enough for the size, and as the pixels are never read, png_image_free has to
    // release what the call set up.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, icon.body.data(), icon.body.size()));
    EXPECT_EQ(image.width, 128u);
    EXPECT_EQ(image.height, 128u);
    png_image_free(&image);
}

TEST_P(ScoreServiceTest, StopsCleanlyOnSigtermAndSigintKeepingEveryAnsweredPost) {
    StartService();
    // The scores run from 0 to 19, so a player whose best is 0 must be on the board too. Twenty
    // rows stay below the cap of 30, so a lost post would show in the count.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Post({Numbered("dev", i) + "xx", "P", "Null", "VN", i, 1}).body, "Done");
    RestartService();  // SIGTERM, exit status 0
    EXPECT_EQ(World().size(), 20u);
    EXPECT_EQ(Multiplayer().size(), 20u);
    client_.reset();
    // The restarted service must be up, or the stop below would have nothing to test.
    ASSERT_TRUE(service_.Running());
    // SIGINT has to end the service with exit status 0, just as SIGTERM did in the restart.
    EXPECT_EQ(service_.Stop(10, SIGINT), 0) << service_.Log();
}

// The TEST_P bodies above run only through this line: once on SQLite and once on PostgreSQL, with
// BackendName supplying the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Backends, ScoreServiceTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace zarvel::score::test
