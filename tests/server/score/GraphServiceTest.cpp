// The friends service as the game and the player's browser meet it: the real program on
// a loopback port, on each storage backend.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <thread>

#include "GraphClient.h"
#include "Numbered.h"
#include "ServiceFixture.h"

namespace zarvel::score::test {
namespace {

using Json = nlohmann::json;
using Session = GraphClient::Session;

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Width, height and how many pixels are nearly white (the initial) of a PNG.
struct Picture {
    int width = 0;
    int height = 0;
    int white = 0;
};

// Any decoding failure returns a Picture of zeros, so broken bytes show up as a wrong size in the
// caller's checks.
Picture Decode(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // Asks libpng for four bytes per pixel whatever the file's own format is; the loop below
    // depends on that step of 4.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    Picture p{int(image.width), int(image.height), 0};
    // Each comparison adds 0 or 1. A pixel counts only when red, green and blue are all above 240,
    // so 255,255,255 counts and 255,255,240 does not; alpha is ignored.
    for (size_t i = 0; i < pixels.size(); i += 4)
        p.white += pixels[i] > 240 && pixels[i + 1] > 240 && pixels[i + 2] > 240;
    return p;
}

// Shared steps for the tests below. A test calls StartGraph before any other helper, since they
// all go through graph_. The helpers check with EXPECT, so a failed step is reported and the test
// goes on with an empty value.
class GraphServiceTest : public ServiceFixture {
protected:
    void StartGraph(const std::vector<std::string>& extra = {}) {
        StartService(extra);
        // The port is read after the service has been started, and the client stays bound to that
        // port.
        graph_ = std::make_unique<GraphClient>(service_.Port());
    }
    // Signs in, or makes the account when the name is new. The default password is the one
    // Befriend uses, so both reach the same account. A failure reports the step and returns a
    // Session with an empty token.
    Session SignIn(const std::string& name, const std::string& password = "password1") {
        std::string why;
        const auto s = graph_->SignIn(name, password, &why);
        EXPECT_TRUE(s) << why;
        return s.value_or(Session{});
    }
    // A request of the sender's, with its id.
    std::string Invite(const Session& sender, const std::string& max = "100",
                       const std::string& message = "Come play this great game!") {
        // max goes out as text, so a test can choose the cap of the invitation. The returned id is
        // empty if the service refused.
        const auto r = graph_->Post(
            "/graph/me/apprequests",
            {{"message", message}, {"title", "INVITE FRIENDS"}, {"max_recipients", max}},
            sender.token);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.Text("request");
    }
    // Makes b (signing in with its password) a friend of a through an invitation.
    void Befriend(const Session& a, const std::string& bName) {
        // Each call makes a fresh invitation from a, so the cap of an earlier one cannot get in
        // the way. An existing bName must have the password "password1"; a new one gets its
        // account here.
        EXPECT_EQ(graph_->AcceptInvite(Invite(a), bName, "password1").status, 200);
    }
    // Anna and her friend Bob, and Eve, a stranger to both.
    std::array<Session, 3> FriendsAndStranger() {
        // All three sign in before the invitation is accepted, so Bob's session is older than the
        // friendship and must still see its effects.
        std::array<Session, 3> s = {SignIn("Anna Maria Smith"), SignIn("Bob Stone"),
                                    SignIn("Eve Other")};
        Befriend(s[0], "Bob Stone");
        return s;
    }
    // Flattens a score list to text such as "Bob Stone=300 Cara Lee=200", in the order of the
    // reply. One comparison then checks names, values and order together. An empty list gives "",
    // and a refusal gives "status 403", so the two cannot be confused.
    std::string Scores(const Session& s, const std::string& path) {
        const auto r = graph_->Get(path, s.token);
        if (r.status != 200) return "status " + std::to_string(r.status);
        std::string out;
        for (const auto& e : r.json["data"]) {
            if (!out.empty()) out += ' ';
            out += e["user"]["name"].get<std::string>() + "=" +
                   std::to_string(e["score"].get<int64_t>());
        }
        return out;
    }
    // Compares the whole reply, so an error object or an extra field fails here and not in a later
    // read.
    void PostScore(const Session& s, int64_t score) {
        EXPECT_EQ(
            graph_->Post("/graph/me/scores", {{"score", std::to_string(score)}}, s.token).json,
            Json::parse(R"({"success":true})"));
    }

    // Null until StartGraph; a test that restarts the service replaces it.
    std::unique_ptr<GraphClient> graph_;
};

// Follows one device code through its whole life: pending, polled too fast, confirmed in the
// browser, exchanged for a token and spent. The order and the pauses matter, because an early poll
// is answered with slow_down whatever the state of the code.
TEST_P(GraphServiceTest, DeviceLoginWaitsForTheBrowserAndGivesOneToken) {
    // The debug level puts more into the log, which the end of this test searches for secrets.
    StartGraph({"--log-level", "debug"});
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    ASSERT_EQ(codes.status, 200);
    const std::string port = std::to_string(service_.Port());
    const std::string user = codes.Text("user_code");
    const std::string device = codes.Text("device_code");
    EXPECT_TRUE(
        std::regex_match(user, std::regex("[BCDFGHJKLMNPQRSTVWXZ]{4}-[BCDFGHJKLMNPQRSTVWXZ]{4}")));
    EXPECT_TRUE(std::regex_match(device, std::regex("[A-Za-z0-9_-]{43}")));
    // The address must carry the port really in use, since the player's browser opens it as it
    // stands.
    EXPECT_EQ(codes.Text("verification_uri"), "http://127.0.0.1:" + port + "/graph/device");
    EXPECT_EQ(codes.Text("verification_uri_complete"),
              "http://127.0.0.1:" + port + "/graph/device?user_code=" + user);
    EXPECT_EQ(codes.json["expires_in"], 600);
    EXPECT_EQ(codes.json["interval"], 1);
    EXPECT_EQ(graph_->Post("/graph/device/code", {{"client_id", "other"}}).status, 400);

    // Sends the same device code each time, so the answers differ only by timing and by the state
    // of the code.
    auto poll = [&] { return graph_->Post("/graph/device/token", {{"device_code", device}}); };
    // The first poll cannot be too early, so it reports the pending state. The second follows at
    // once, inside the interval of 1 second, and is told to slow down.
    EXPECT_EQ(poll().body, R"({"error":"authorization_pending"})");
    EXPECT_EQ(poll().body, R"({"error":"slow_down"})");

    const auto page = graph_->Get("/graph/device?user_code=" + user);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.contentType.find("text/html"), std::string::npos);
    // The code from the query is already filled into the form, so the player does not have to type
    // it.
    EXPECT_NE(page.body.find("value=\"" + user + "\""), std::string::npos);
    // Typed in lower case without the dash, for a name not seen before: a new account.
    std::string typed = user.substr(0, 4) + user.substr(5);
    // Together with the cut above, a code such as BCDF-GHJK is sent as bcdfghjk.
    for (char& c : typed) c = char(std::tolower(c));
    const auto confirmed = graph_->Post(
        "/graph/device",
        {{"user_code", typed}, {"name", "Anna Maria Smith"}, {"password", "secret-pw"}});
    EXPECT_EQ(confirmed.status, 200);
    EXPECT_NE(confirmed.body.find("You are signed in. Return to the game."), std::string::npos);

    // Waits out the interval of 1 second since the last poll; without it the answer would be
    // slow_down and not the token.
    Sleep(1.05);
    const auto granted = poll();
    ASSERT_EQ(granted.status, 200) << granted.body;
    EXPECT_EQ(granted.Text("token_type"), "bearer");
    // 30 days of 86400 seconds, so 2592000.
    EXPECT_EQ(granted.json["expires_in"], 30 * 86400);
    EXPECT_TRUE(std::regex_match(granted.Text("access_token"), std::regex("[A-Za-z0-9_-]{43}")));
    EXPECT_TRUE(std::regex_match(granted.Text("user_id"), std::regex("[1-9][0-9]{14}")));
    // Waits again, so that the refusal can only be about the spent code and not about the pace.
    Sleep(1.05);
    EXPECT_EQ(poll().body, R"({"error":"invalid_grant"})") << "the code is spent";

    const std::string token = granted.Text("access_token");
    // Compares the whole object, so the reply may hold nothing beyond the id and the name.
    EXPECT_EQ(graph_->Get("/graph/me", token).json,
              (Json{{"id", granted.Text("user_id")}, {"name", "Anna Maria Smith"}}));
    // The same name and password later sign in to the same account.
    EXPECT_EQ(SignIn("Anna Maria Smith", "secret-pw").userId, granted.Text("user_id"));

    // Neither the log nor the database holds a token, a device code or a password.
    std::vector<std::string> files = {service_.Log()};
    // Only the SQLite backend keeps its data in this directory. Matching by prefix also takes in
    // the files SQLite may keep beside the database, such as a write-ahead log, where fresh rows
    // can sit first. With PostgreSQL only the service's log is searched.
    if (GetParam() == Backend::SQLite)
        for (const auto& f : std::filesystem::directory_iterator(dir_))
            if (f.path().filename().string().starts_with("score.sqlite3"))
                files.emplace_back(std::istreambuf_iterator<char>(std::ifstream(f.path()).rdbuf()),
                                   std::istreambuf_iterator<char>());
    // Makes sure a database file was really read: the log alone would be 1 entry, and the search
    // below would then pass without looking at the storage.
    ASSERT_GE(files.size(), GetParam() == Backend::SQLite ? 2u : 1u);
    // Searches the raw bytes, so a secret stored as plain text would be found without knowing the
    // table layout.
    for (const std::string& text : files)
        for (const std::string& secret : {token, device, std::string("secret-pw")})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_P(GraphServiceTest, LoginPageRefusesWithTheReasonAndKeepsTheCode) {
    StartGraph();
    SignIn("Bob Stone");
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    const std::string user = codes.Text("user_code");
    struct Case {
        std::string code, name, password;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {user, "Bob Stone", "wrong-password", 403, "Wrong name or password."},
        {user, "New Person", "short", 403, "at least 8 characters"},
        {user, std::string(65, 'n'), "password1", 403, "at most 64 bytes"},
        {user, "Bob Stone", "", 403, "Enter your password."},
        {"BCDF-GHJ", "Bob Stone", "password1", 400, "This code is unknown."},
    };
    for (const Case& c : cases) {
        const auto r = graph_->Post(
            "/graph/device", {{"user_code", c.code}, {"name", c.name}, {"password", c.password}});
        EXPECT_EQ(r.status, c.status) << c.reason;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
    }
    // None of them made an account or used up the code.
    EXPECT_EQ(graph_
                  ->Post("/graph/device",
                         {{"user_code", user}, {"name", "Bob Stone"}, {"password", "password1"}})
                  .status,
              200);
    EXPECT_EQ(
        graph_->Post("/graph/device/token", {{"device_code", codes.Text("device_code")}}).status,
        200);
    // A confirmed code cannot be confirmed again for another account.
    EXPECT_EQ(graph_
                  ->Post("/graph/device",
                         {{"user_code", user}, {"name", "Eve Other"}, {"password", "password1"}})
                  .status,
              400);
}

// Lets a device code and a token run out, then checks that each kind of bad token gets its own
// message.
TEST_P(GraphServiceTest, CodesAndTokensExpire) {
    // Both lifetimes are 2 seconds, so the single sleep of 2.1 seconds below outlasts the token
    // and the code.
    StartGraph({"--device-code-lifetime", "2", "--token-lifetime", "2"});
    const Session anna = SignIn("Anna Maria Smith");
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    EXPECT_EQ(codes.json["expires_in"], 2);
    // Proves that the token works while it is fresh, so the later 401 comes from its age.
    EXPECT_EQ(graph_->Get("/graph/me", anna.token).status, 200);
    Sleep(2.1);
    EXPECT_EQ(
        graph_->Post("/graph/device/token", {{"device_code", codes.Text("device_code")}}).body,
        R"({"error":"expired_token"})");
    // The login page must refuse the old code too, not only the poll. Name and password are right,
    // which leaves the age of the code as the reason.
    const auto late = graph_->Post("/graph/device", {{"user_code", codes.Text("user_code")},
                                                     {"name", "Anna Maria Smith"},
                                                     {"password", "password1"}});
    EXPECT_NE(late.body.find("This code has expired."), std::string::npos);

    struct Case {
        std::string token, message;
    };
    // An expired token, no token and a made-up one differ in message but share status 401, type
    // and code 190.
    for (const Case& c : {Case{anna.token, "Session has expired"}, Case{"", "active access token"},
                          Case{"not-a-token", "Invalid OAuth access token"}}) {
        // Reads of the caller, of the list of friends and of one account by id all need a token;
        // the last path is Anna's own, so friendship plays no part in the refusal.
        for (const std::string& path : {std::string("/graph/me"), std::string("/graph/app/scores"),
                                        "/graph/" + anna.userId + "/scores"}) {
            const auto r = graph_->Get(path, c.token);
            EXPECT_EQ(r.status, 401) << path;
            EXPECT_EQ(r.json["error"]["type"], "OAuthException");
            EXPECT_EQ(r.json["error"]["code"], 190);
            EXPECT_NE(r.json["error"]["message"].get<std::string>().find(c.message),
                      std::string::npos);
        }
        // Writing is refused in the same way as reading.
        EXPECT_EQ(graph_->Post("/graph/me/scores", {{"score", "5"}}, c.token).status, 401);
    }
}

// The fields query chooses what /graph/me returns, and whole objects are compared so that an
// unasked field would fail.
TEST_P(GraphServiceTest, MeGivesTheFieldsAsked) {
    StartGraph();
    const Session anna = SignIn("Anna Maria Smith");
    const std::string id = anna.userId;
    struct Case {
        std::string query;
        Json reply;
    };
    // The id comes back even when it is not asked for: first_name alone gives id and first_name.
    // The first name is the first word, so "Anna Maria Smith" gives "Anna".
    const Case cases[] = {
        {"", {{"id", id}, {"name", "Anna Maria Smith"}}},
        {"?fields=first_name", {{"id", id}, {"first_name", "Anna"}}},
        {"?fields=id,name,first_name",
         {{"id", id}, {"name", "Anna Maria Smith"}, {"first_name", "Anna"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graph_->Get("/graph/me" + c.query, anna.token).json, c.reply) << c.query;
    // An unknown field is an error of the request, so it gets 400 with code 100, not the 401 with
    // code 190 of a bad token.
    const auto bad = graph_->Get("/graph/me?fields=email", anna.token);
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.json["error"]["type"], "GraphMethodException");
    EXPECT_EQ(bad.json["error"]["code"], 100);
}

// Decodes the pictures instead of comparing bytes, so the check does not depend on how the PNG was
// compressed.
TEST_P(GraphServiceTest, PicturesArePngsOfTheAskedSizeWithTheInitial) {
    StartGraph();
    const Session anna = SignIn("Anna Maria Smith");
    const auto mine = graph_->Get("/graph/me/picture?type=square&height=128&width=128", anna.token);
    ASSERT_EQ(mine.status, 200);
    EXPECT_EQ(mine.contentType, "image/png");
    // These eight bytes are the signature that starts a PNG file.
    EXPECT_EQ(mine.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const Picture p = Decode(mine.body);
    EXPECT_EQ(p.width, 128);
    EXPECT_EQ(p.height, 128);
    // More than 200 nearly white pixels show that something is drawn. The next check wants fewer
    // than half, 8192 of 16384, so a blank white square would fail.
    EXPECT_GT(p.white, 200) << "the initial is drawn";
    EXPECT_LT(p.white, 128 * 128 / 2);

    struct Case {
        std::string query;
        int width, height;
    };
    // Without a size the picture is 128 by 128. Sizes out of range are moved to the nearest bound
    // and not refused: 8 becomes 16 and 9999 becomes 256. Width and height are independent, so 64
    // by 32 stays as asked.
    for (const Case& c :
         {Case{"?g&width=128&height=128", 128, 128}, Case{"", 128, 128},
          Case{"?g&width=8&height=9999", 16, 256}, Case{"?width=64&height=32", 64, 32}}) {
        // The public address needs no token.
        const auto r = graph_->Get("/graph/" + anna.userId + "/picture" + c.query);
        ASSERT_EQ(r.status, 200) << c.query;
        const Picture q = Decode(r.body);
        EXPECT_EQ(q.width, c.width) << c.query;
        EXPECT_EQ(q.height, c.height) << c.query;
    }
    // A width that is not a number is refused, unlike one that is merely out of range.
    EXPECT_EQ(graph_->Get("/graph/" + anna.userId + "/picture?width=abc").status, 400);
    // An id without an account gives 404. On the next line "me" has no meaning without a token, so
    // it gives 401 although pictures by id are public.
    EXPECT_EQ(graph_->Get("/graph/100000000000000/picture?g&width=128&height=128").status, 404);
    EXPECT_EQ(graph_->Get("/graph/me/picture").status, 401);
}

// Reads one account's score as its owner, as a friend and as a stranger, then again after a
// restart.
TEST_P(GraphServiceTest, ScoresAreReadBySelfAndFriendsOnly) {
    StartGraph();
    const auto [anna, bob, eve] = FriendsAndStranger();
    const std::string annaScores = "/graph/" + anna.userId + "/scores";
    EXPECT_EQ(Scores(anna, annaScores), "") << "no score stored yet";
    PostScore(anna, 1500);
    EXPECT_EQ(Scores(anna, annaScores), "Anna Maria Smith=1500");
    EXPECT_EQ(Scores(anna, "/graph/me/scores"), "Anna Maria Smith=1500");
    EXPECT_EQ(Scores(bob, annaScores), "Anna Maria Smith=1500");
    // A stranger gets a refusal, not an empty list, which would look like an account without a
    // score.
    EXPECT_EQ(Scores(eve, annaScores), "status 403");
    // Bob has stored no score, so a friend reads an empty list and no error.
    EXPECT_EQ(Scores(anna, "/graph/" + bob.userId + "/scores"), "");
    // The value is stored as given, even a lower one.
    PostScore(anna, 900);
    EXPECT_EQ(Scores(bob, annaScores), "Anna Maria Smith=900");
    // Scores drops the ids, so the full shape of one entry is checked here.
    const auto entry = graph_->Get(annaScores, anna.token).json["data"][0];
    EXPECT_EQ(entry, (Json{{"score", 900},
                           {"user", {{"name", "Anna Maria Smith"}, {"id", anna.userId}}}}));

    // Accounts, friends and scores are kept across a restart.
    RestartService({});
    // The old client is bound to the port it was made with, so a new one is made from the port
    // after the restart. The sessions are not renewed: bob.token from before the restart must
    // still work.
    graph_ = std::make_unique<GraphClient>(service_.Port());
    EXPECT_EQ(Scores(bob, annaScores), "Anna Maria Smith=900");
    // Signing in by name must find the stored account; a lost one would be made anew with another
    // id.
    EXPECT_EQ(SignIn("Bob Stone").userId, bob.userId);
}

// The list holds the caller and direct friends with a score, sorted from the highest down, and the
// limit is applied after sorting.
TEST_P(GraphServiceTest, AppScoresListTheCallerAndFriendsHighestFirst) {
    StartGraph();
    const Session anna = SignIn("Anna Maria Smith");
    std::vector<Session> friends;
    for (const char* name : {"Bob Stone", "Cara Lee", "Dan Park"}) {
        // The order fixes the indexes used below: friends[0] is Bob, friends[1] Cara and
        // friends[2] Dan.
        friends.push_back(SignIn(name));
        Befriend(anna, name);
    }
    const Session stranger = SignIn("Eve Other");
    // Dan never posts, so he must be missing from the lists. Eve's 999 is the highest score of all
    // and would come first if strangers were let in.
    PostScore(anna, 100);
    PostScore(friends[0], 300);
    PostScore(friends[1], 200);
    PostScore(stranger, 999);
    const std::string all = "Bob Stone=300 Cara Lee=200 Anna Maria Smith=100";
    EXPECT_EQ(Scores(anna, "/graph/app/scores?fields=score,user.limit(30)"), all);
    EXPECT_EQ(Scores(anna, "/graph/app/scores"), all);
    // A limit of 2 drops the lowest, 100, although that is the caller's own score.
    EXPECT_EQ(Scores(anna, "/graph/app/scores?fields=score,user.limit(2)"),
              "Bob Stone=300 Cara Lee=200");
    // Bob sees Anna (a friend) but not Cara, who is Anna's friend only.
    EXPECT_EQ(Scores(friends[0], "/graph/app/scores?fields=score,user.limit(30)"),
              "Bob Stone=300 Anna Maria Smith=100");
    // A bad limit fails the request and does not fall back to a default.
    for (const char* bad : {"user.limit(0)", "user.limit(101)", "user.limit(x)", "user.limit(5"})
        EXPECT_EQ(Scores(anna, std::string("/graph/app/scores?fields=score,") + bad), "status 400")
            << bad;
}

TEST_P(GraphServiceTest, InvitationCollectsEachNewFriendOnceUpToItsCap) {
    StartGraph();
    const Session anna = SignIn("Anna Maria Smith");
    const auto made = graph_->Post("/graph/me/apprequests",
                                   {{"message", "Come play <this> great game!"},
                                    {"title", "INVITE FRIENDS"},
                                    {"max_recipients", "3"}},
                                   anna.token);
    ASSERT_EQ(made.status, 200);
    const std::string id = made.Text("request");
    EXPECT_TRUE(std::regex_match(id, std::regex("[1-9][0-9]{14}")));
    EXPECT_EQ(made.Text("link"),
              "http://127.0.0.1:" + std::to_string(service_.Port()) + "/graph/invite/" + id);
    const std::string recipients = "/graph/apprequests/" + id;
    EXPECT_EQ(graph_->Get(recipients, anna.token).json, (Json{{"request", id}, {"to", ""}}));

    const auto page = graph_->Get("/graph/invite/" + id);
    EXPECT_NE(page.body.find("Anna invites you to play Zarvel"), std::string::npos);
    EXPECT_NE(page.body.find("Come play &lt;this&gt; great game!"), std::string::npos);

    std::vector<std::string> joined;
    for (const char* name : {"Bob Stone", "Cara Lee", "Dan Park"}) {
        const auto r = graph_->AcceptInvite(id, name, "password1");
        EXPECT_EQ(r.status, 200);
        EXPECT_NE(r.body.find("You and Anna are friends now."), std::string::npos) << r.body;
        joined.push_back(SignIn(name).userId);
    }
    // The sender, a second visit and a fourth friend past the cap add nobody.
    EXPECT_EQ(graph_->AcceptInvite(id, "Anna Maria Smith", "password1").status, 400);
    EXPECT_EQ(graph_->AcceptInvite(id, "Bob Stone", "password1").status, 200);
    const auto full = graph_->AcceptInvite(id, "Fay Late", "password1");
    EXPECT_EQ(full.status, 409);
    EXPECT_NE(full.body.find("This invitation has no places left."), std::string::npos);
    EXPECT_EQ(graph_->AcceptInvite(id, "Cara Lee", "wrong-password").status, 403);
    EXPECT_EQ(graph_->Get(recipients, anna.token).Text("to"),
              joined[0] + "," + joined[1] + "," + joined[2]);
    // Fay came too late: she is nobody's friend, and neither side reads the other's score.
    const Session fay = SignIn("Fay Late");
    PostScore(fay, 10);
    PostScore(anna, 20);
    EXPECT_EQ(Scores(anna, "/graph/" + fay.userId + "/scores"), "status 403");
    EXPECT_EQ(Scores(fay, "/graph/" + anna.userId + "/scores"), "status 403");
    EXPECT_EQ(Scores(fay, "/graph/app/scores"), "Fay Late=10");

    const Session bob = SignIn("Bob Stone");
    EXPECT_EQ(graph_->Get(recipients, bob.token).status, 403);
    EXPECT_EQ(graph_->Get("/graph/apprequests/100000000000000", anna.token).status, 404);
    EXPECT_EQ(graph_->Get("/graph/invite/100000000000000").status, 404);
}

// A share reaches its author's friends and nobody else; Bob reads the feed as a friend and Eve as
// a stranger.
TEST_P(GraphServiceTest, FeedShowsSharesToFriends) {
    StartGraph();
    const auto [anna, bob, eve] = FriendsAndStranger();
    const auto posted = graph_->Post("/graph/me/feed",
                                     {{"link", "http://127.0.0.1/Others/ChangeLink.php?index=0"},
                                      {"name", "Pelmora"},
                                      {"description", "I scored 1500"},
                                      {"picture", "http://127.0.0.1/Others/Icons/IconPelmora.png"}},
                                     anna.token);
    ASSERT_EQ(posted.status, 200) << posted.body;
    const std::string postId = posted.Text("id");
    EXPECT_FALSE(postId.empty());
    // Bob's empty post also puts a second entry into the feed, which the order check below needs.
    EXPECT_EQ(graph_->Post("/graph/me/feed", {}, bob.token).status, 200)
        << "every field may be empty";
    const Json feed = graph_->Get("/graph/me/feed", bob.token).json["data"];
    // Stops here on a wrong size, because the next lines index into the array.
    ASSERT_EQ(feed.size(), 2u);
    // The newest post comes first: Bob's empty one is feed[0], and Anna's earlier one is feed[1].
    EXPECT_EQ(feed[1]["id"], postId);
    EXPECT_EQ(feed[1]["from"], (Json{{"name", "Anna Maria Smith"}, {"id", anna.userId}}));
    EXPECT_EQ(feed[1]["link"], "http://127.0.0.1/Others/ChangeLink.php?index=0");
    EXPECT_EQ(feed[1]["name"], "Pelmora");
    EXPECT_EQ(feed[1]["description"], "I scored 1500");
    // A feed with nothing to show is an empty array, not null or a missing key.
    EXPECT_EQ(graph_->Get("/graph/me/feed", eve.token).json["data"], Json::array());
}

// Reads the counts from the stats file, since the service is only asked to write it.
TEST_P(GraphServiceTest, ActivationsAreCountedPerDay) {
    const std::string stats = dir_ + "/stats.json";
    StartGraph({"--stats-file", stats});
    const Session anna = SignIn("Anna Maria Smith");
    const Form activate = {{"event", "activate_app"}};
    // An activation counts without a token and with a valid one, which makes 2. A bad token and an
    // unknown event are refused and must not be counted.
    EXPECT_EQ(graph_->Post("/graph/app/activities", activate).body, R"({"success":true})");
    EXPECT_EQ(graph_->Post("/graph/app/activities", activate, anna.token).status, 200);
    EXPECT_EQ(graph_->Post("/graph/app/activities", activate, "bad-token").status, 401);
    EXPECT_EQ(graph_->Post("/graph/app/activities", {{"event", "other"}}).status, 400);
    // Read straight after the last reply, so the counts have to be in the file by then. With
    // exceptions off, a missing or broken file fails the comparison below instead of throwing.
    const Json counts = Json::parse(std::ifstream(stats), nullptr, false);
    char today[16];
    const time_t now = time(nullptr);
    // The day is taken in UTC, through gmtime, and not in local time. A date such as 2000-01-31
    // needs 11 bytes with its end mark, so 16 are enough.
    std::strftime(today, sizeof today, "%Y-%m-%d", gmtime(&now));
    EXPECT_EQ(counts, (Json{{"activations", {{today, 2}}}})) << counts.dump();
}

// Sends bad forms with a valid token, so the refusals are about the input; then checks how mark-up
// in a name is shown.
TEST_P(GraphServiceTest, BadInputGetsAGraphError) {
    StartGraph();
    const Session anna = SignIn("Anna Maria Smith");
    struct Case {
        std::string path;
        Form form;
    };
    // The scores are not a number, negative, one past 2147483647, empty and missing. The recipient
    // caps 0 and 101 lie just outside 1 to 100. The title ends in 0xFF, a byte that UTF-8 never
    // uses. The last link is 8 + 510 = 518 characters long.
    const Case cases[] = {
        {"/graph/me/scores", {{"score", "12a"}}},
        {"/graph/me/scores", {{"score", "-1"}}},
        {"/graph/me/scores", {{"score", "2147483648"}}},
        {"/graph/me/scores", {{"score", ""}}},
        {"/graph/me/scores", {}},
        {"/graph/me/apprequests", {{"message", "m"}, {"max_recipients", "0"}}},
        {"/graph/me/apprequests", {{"message", "m"}, {"max_recipients", "101"}}},
        {"/graph/me/apprequests", {{"message", std::string(257, 'm')}}},
        {"/graph/me/apprequests", {{"message", "m"}, {"title", "bad\xff"}}},
        {"/graph/me/feed", {{"link", "javascript:alert(1)"}}},
        {"/graph/me/feed", {{"name", std::string(257, 'n')}}},
        {"/graph/me/feed", {{"link", "https://" + std::string(510, 'a')}}},
    };
    for (const Case& c : cases) {
        const auto r = graph_->Post(c.path, c.form, anna.token);
        EXPECT_EQ(r.status, 400) << c.path << " " << FormClient::Encode(c.form);
        EXPECT_EQ(r.json["error"]["type"], "GraphMethodException");
        EXPECT_EQ(r.json["error"]["code"], 100);
    }
    // The login page refuses the 65-byte name, so SignIn stops at its second step and returns
    // nothing.
    const auto tooLong = graph_->SignIn(std::string(65, 'n'), "password1");
    EXPECT_FALSE(tooLong);

    // A name with mark-up is shown as text on the invitation page.
    const Session markup = SignIn("<b>Bob</b> <script>x</script>");
    const auto page = graph_->Get("/graph/invite/" + Invite(markup, "5", "<img src=x>"));
    // Only the first word of the name is shown, so "<b>Bob</b>" appears escaped and the script
    // part is cut off at the space.
    EXPECT_NE(page.body.find("&lt;b&gt;Bob&lt;/b&gt; invites you to play Zarvel"),
              std::string::npos);
    // The raw tags must be absent as well: an escaped copy alone would not rule out a second,
    // unescaped one.
    EXPECT_EQ(page.body.find("<b>"), std::string::npos);
    EXPECT_EQ(page.body.find("<img"), std::string::npos);
}

TEST_P(GraphServiceTest, ALoggedOutTokenIsRefusedAndOtherSessionsGoOn) {
    StartGraph();
    const Session phone = SignIn("Anna Maria Smith");
    const Session tablet = SignIn("Anna Maria Smith");
    ASSERT_EQ(graph_->Get("/graph/me", phone.token).status, 200);
    EXPECT_EQ(graph_->Post("/graph/me/logout", {}, "not-a-token").status, 401);
    const auto out = graph_->Post("/graph/me/logout", {}, phone.token);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.json, Json::parse(R"({"success":true})"));
    const auto after = graph_->Get("/graph/me", phone.token);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(after.json["error"]["message"], "Invalid OAuth access token.");
    EXPECT_EQ(graph_->Post("/graph/me/logout", {}, phone.token).status, 401) << "once only";
    // Survives a restart: the token is gone from the database, not only from memory.
    graph_.reset();
    RestartService();
    graph_ = std::make_unique<GraphClient>(service_.Port());
    EXPECT_EQ(graph_->Get("/graph/me", phone.token).status, 401);
    EXPECT_EQ(graph_->Get("/graph/me", tablet.token).status, 200) << "the other session";
}

TEST_P(GraphServiceTest, PasswordGuessesAreHeldBackPerNameFromAnyAddress) {
    // Ten attempts per address at once, from forty addresses behind the balancer.
    StartGraph({"--rate-login", "0.2:10", "--trusted-proxy", "127.0.0.1"});
    SignIn("Bob Stone", "right-password");
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    const std::string user = codes.Text("user_code");
    std::map<int, int> statuses;
    for (int address = 0; address < 40; ++address)
        for (int guess = 0; guess < 10; ++guess) {
            const auto r = graph_->PostFrom(Numbered("127.0.1.", address + 1), "/graph/device",
                                            {{"user_code", user},
                                             {"name", "Bob Stone"},
                                             {"password", Numbered("guess-", guess * 40 + address)}});
            ++statuses[r.status];
        }
    // A handful of guesses were checked (403); the rest were held back unchecked (429),
    // and the holds only grow, however slowly this machine ran them.
    EXPECT_EQ(statuses[403] + statuses[429], 400);
    EXPECT_LE(statuses[403], 15);
    // Held back, the right password waits too, and so does a fresh address.
    const auto right = graph_->PostFrom(
        "127.0.2.1", "/graph/device",
        {{"user_code", user}, {"name", "Bob Stone"}, {"password", "right-password"}});
    EXPECT_EQ(right.status, 429);
    EXPECT_NE(right.body.find("Too many failed attempts for this name."), std::string::npos);
}

TEST_P(GraphServiceTest, RefusedSignInsDoNotTellWhetherTheNameHasAnAccount) {
    StartGraph();
    SignIn("Bob Stone", "right-password");
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    const std::string user = codes.Text("user_code");
    const auto attempt = [&](const std::string& name, const std::string& password) {
        return graph_->Post("/graph/device",
                            {{"user_code", user}, {"name", name}, {"password", password}});
    };
    // Known name, wrong password; unknown name, a password too short to make an account:
    // the same refusals, then the same hold (of two seconds after the sixth).
    for (int i = 0; i < 7; ++i) {
        const auto known = attempt("Bob Stone", i % 2 ? "short" : "wrong-password");
        const auto unknown = attempt("Nobody Here", i % 2 ? "short" : "tiny");
        EXPECT_EQ(known.status, i < 6 ? 403 : 429) << i;
        EXPECT_EQ(known.status, unknown.status) << i;
        EXPECT_EQ(known.body, unknown.body) << i;
    }
    // Another name is not held back by Bob's failures.
    EXPECT_EQ(attempt("Cara Lee", "password1").status, 200);
}

// The login page and the invitation page must draw on one allowance, or a caller could go on
// guessing on the other page.
TEST_P(GraphServiceTest, SignInAttemptsAreRateLimitedPerAddress) {
    // With this setting two attempts get through and the third is turned away, with no recovery
    // within the time of the test.
    StartGraph({"--rate-login", "0.01:2"});
    const auto codes = graph_->Post("/graph/device/code", {{"client_id", "zarvel"}});
    const Form wrong = {{"user_code", codes.Text("user_code")}, {"name", "A B"}, {"password", "x"}};
    // The password is too short, so both attempts fail with 403; failed attempts use up the
    // allowance too.
    EXPECT_EQ(graph_->Post("/graph/device", wrong).status, 403);
    EXPECT_EQ(graph_->Post("/graph/device", wrong).status, 403);
    EXPECT_EQ(graph_->Post("/graph/device", wrong).status, 429);
    // AcceptInvite fetches the page first, gets 404 and never posts, so the limit does not show
    // here. The direct POST on the next line does reach it and gets 429 instead of 404.
    EXPECT_EQ(graph_->AcceptInvite("100000000000000", "A B", "password1").status, 404);
    EXPECT_EQ(graph_->Post("/graph/invite/100000000000000", {{"name", "A B"}}).status, 429);
}

// Runs each test above once per storage backend; GetParam tells a test which one it is on, and
// BackendName supplies the names of the two runs.
INSTANTIATE_TEST_SUITE_P(Backends, GraphServiceTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

}  // namespace
}  // namespace zarvel::score::test
