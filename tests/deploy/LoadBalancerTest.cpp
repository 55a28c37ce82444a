// The deployment on one machine: HAProxy on the configuration deploy/ renders, before two
// score instances on one PostgreSQL database with one sealing key. An instance killed
// while players post loses no answered post, the boards read through the proxy stay the
// database's, and the instance comes back into the rotation once it runs again; the
// instances learn each player's address from the proxy and from nobody else.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "FormClient.h"
#include "HaproxyProcess.h"
#include "LoopbackHttp.h"
#include "Numbered.h"
#include "PostgresCluster.h"
#include "ProgramRun.h"
#include "common/scorepost/ScoreSignature.h"
#include "ServiceFixture.h"
#include "ServiceProcess.h"
#include "support/FreePort.h"

namespace zarvel::deploy::test {
namespace {

using score::ScoreSignature;
using score::test::FormClient;
using score::test::Numbered;
using score::test::Player;
using score::test::Reply;
using score::test::Rows;
using score::test::ServiceProcess;
using Clock = std::chrono::steady_clock;

constexpr int kInstances = 2;
constexpr const char* kProxyAddress = "127.0.0.1";

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

using zarvel::test::FreePort;

// Polls until the condition holds; false when the time ran out first.
bool WaitFor(const std::function<bool()>& condition, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// One player as the database holds it.
struct StoredPlayer {
    std::string name;
    std::string avatar;
    std::string country;
    int64_t score = 0;
    int64_t scoreSeq = 0;
    int64_t win = 0;
    int64_t winSeq = 0;
};

class LoadBalancerTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zarvel-deploy-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string error;
        score::test::PostgresCluster* cluster = score::test::PostgresCluster::Shared(&error);
        if (!cluster) {
            if (UnderCi()) FAIL() << "PostgreSQL is needed under CI: " << error;
            GTEST_SKIP() << "PostgreSQL cannot start here: " << error;
        }
        if (HaproxyProcess::Binary().empty()) {
            if (UnderCi()) FAIL() << "haproxy is needed under CI (scripts/install-deps)";
            GTEST_SKIP() << "no haproxy here (scripts/install-deps installs it)";
        }
        db_ = cluster->CreateDatabase();
        // The one key of every instance, made as the deployment makes it.
        key_ = dir_ + "/etc/score-seal.key";
        const ProgramRun made =
            ProgramRun::Of({"bash", std::string(ZARVEL_DEPLOY_DIR) + "/make-seal-key", key_});
        ASSERT_EQ(made.status, 0) << made.err;
    }

    void TearDown() override {
        haproxy_.Stop();
        for (auto& instance : instances_)
            if (instance.Running()) instance.Kill();
        std::error_code ec;
        if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_, ec);
    }

    // What the unit gives an instance on its port, with this test's database and rate
    // limits off unless extra names them.
    std::vector<std::string> InstanceArgs(int port) const {
        std::vector<std::pair<std::string, std::string>> flags = {
            {"--listen", Numbered("127.0.0.1:", port)},
            {"--db", db_},
            {"--seal-key", key_},
            {"--trusted-proxy", kProxyAddress},
            {"--borders", ""},
            {"--rate-user", "off"},
            {"--rate-address", "off"},
            {"--password-iterations", "1000"}};
        for (size_t i = 0; i + 1 < extra_.size(); i += 2)
            for (auto& [flag, value] : flags)
                if (flag == extra_[i]) value = extra_[i + 1];
        std::vector<std::string> args;
        for (const auto& [flag, value] : flags) args.insert(args.end(), {flag, value});
        return args;
    }

    // Instance i on a free port the first time; again on the port it had (the proxy's
    // configuration names it), tried for a while as systemd would.
    void StartInstance(int i) {
        const std::string work = dir_ + Numbered("/instance", i);
        std::filesystem::create_directories(work);
        const bool again = ports_[i] > 0;
        for (int attempt = 0; attempt < (again ? 20 : 3); ++attempt) {
            if (!again) ports_[i] = FreePort();
            if (instances_[i].Start(work, InstanceArgs(ports_[i]))) return;
            if (again) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        FAIL() << "instance " << i << " did not start: " << instances_[i].Log();
    }

    std::string Address(int i) const { return Numbered("127.0.0.1:", ports_[i]); }

    void StartStack(const std::vector<std::string>& extra = {}) {
        extra_ = extra;
        for (int i = 0; i < kInstances; ++i) {
            StartInstance(i);
            if (HasFatalFailure()) return;
        }
        std::string error;
        ASSERT_TRUE(haproxy_.Start(dir_, {Address(0), Address(1)}, &error)) << error;
        ASSERT_TRUE(WaitFor([&] { return UpCount() == kInstances; }, 20))
            << "the instances never passed their health checks\n"
            << haproxy_.Log();
    }

    int UpCount() const {
        int up = 0;
        for (const auto& [address, server] : haproxy_.Servers()) up += server.status == "UP";
        return up;
    }

    HaproxyProcess::Server ServerOf(int i) const {
        const auto servers = haproxy_.Servers();
        const auto it = servers.find(Address(i));
        return it == servers.end() ? HaproxyProcess::Server{} : it->second;
    }

    // Every player straight from the database, by idUser.
    std::map<std::string, StoredPlayer> Database() const {
        std::map<std::string, StoredPlayer> players;
        PGconn* conn = PQconnectdb(db_.c_str());
        PGresult* r = PQexec(conn,
                             "SELECT id, name, avatar, country, score, score_seq, win, win_seq "
                             "FROM players");
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int row = 0; row < PQntuples(r); ++row) {
                const auto text = [&](int c) { return std::string(PQgetvalue(r, row, c)); };
                players[text(0)] = {text(1),
                                    text(2),
                                    text(3),
                                    std::atoll(PQgetvalue(r, row, 4)),
                                    std::atoll(PQgetvalue(r, row, 5)),
                                    std::atoll(PQgetvalue(r, row, 6)),
                                    std::atoll(PQgetvalue(r, row, 7))};
            }
        else
            ADD_FAILURE() << "cannot read the database: " << PQerrorMessage(conn);
        PQclear(r);
        PQfinish(conn);
        return players;
    }

    std::string dir_;
    std::string db_;
    std::string key_;
    std::vector<std::string> extra_;
    std::array<ServiceProcess, kInstances> instances_;
    std::array<int, kInstances> ports_{-1, -1};
    HaproxyProcess haproxy_;
};

// What one player's posts through the proxy came to.
struct Ledger {
    int64_t ackedScore = -1;  // best score answered "Done"
    int64_t sentScore = -1;   // best score sent at all
    int64_t ackedWins = 0;    // wins in posts answered "Done"
    int64_t sentWins = 0;     // wins in posts sent, answered or not
    bool registered = false;  // its device key was in a post answered "Done"
};

using Board = std::vector<std::vector<std::string>>;

// A board as the database says it must read: by value, highest first, ties by who
// reached the value first, at most 30 rows.
Board Expected(const std::map<std::string, StoredPlayer>& players,
               const std::function<bool(const StoredPlayer&)>& on, bool byWins) {
    std::vector<const StoredPlayer*> rows;
    for (const auto& [id, p] : players)
        if (on(p)) rows.push_back(&p);
    std::sort(rows.begin(), rows.end(), [&](const StoredPlayer* a, const StoredPlayer* b) {
        const int64_t va = byWins ? a->win : a->score;
        const int64_t vb = byWins ? b->win : b->score;
        if (va != vb) return va > vb;
        return byWins ? a->winSeq < b->winSeq : a->scoreSeq < b->scoreSeq;
    });
    Board board;
    for (size_t i = 0; i < rows.size() && i < 30; ++i)
        board.push_back({rows[i]->name, rows[i]->avatar,
                         std::to_string(byWins ? rows[i]->win : rows[i]->score)});
    return board;
}

TEST_F(LoadBalancerTest, AnInstanceKilledUnderLoadLosesNoAnsweredPostAndRejoins) {
    StartStack();
    if (HasFatalFailure()) return;

    // Six players' devices post at once, each for four players (24: the world board
    // holds them all). Every second player signs its posts with a device key it
    // registered through whichever instance took its first post: the other instance
    // has to unseal it with the shared key.
    constexpr int kWriters = 6;
    constexpr int kPlayersPerWriter = 4;
    constexpr int kPlayers = kWriters * kPlayersPerWriter;
    const std::array<const char*, 3> countries = {"VN", "FR", "DE"};
    std::array<Ledger, kPlayers> ledgers;
    std::array<std::string, kPlayers> keys;
    for (auto& key : keys) key = ScoreSignature::NewDeviceKey();
    const auto signs = [](int p) { return p % 2 == 1; };
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> notDone{0};
    // Replies that were an instance's refusal rather than a failure to reach one (a post
    // in flight on the killed instance, a retry that ran out): there must be none, or a
    // signed post landing on the instance that did not register the key could not be
    // read with the shared sealing key.
    std::mutex refusalsMutex;
    std::vector<std::string> refusals;
    const int front = haproxy_.Port();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            auto client = std::make_unique<FormClient>(front);
            for (int64_t n = 1; !stop; ++n) {
                const int p = w * kPlayersPerWriter + int(n % kPlayersPerWriter);
                Ledger& l = ledgers[size_t(p)];
                // Each player's scores only grow, so its stored best shows which of its
                // posts were written.
                const Player player{Numbered("lb", p),
                                    Numbered("P", p),
                                    "Null",
                                    countries[size_t(p) % countries.size()],
                                    n * 10,
                                    signs(p) ? 0 : 1};
                l.sentScore = player.score;
                l.sentWins += player.win;
                const Reply r = client->Post(
                    "/PostScoreZarvel.php",
                    signs(p) ? player.Signed(keys[size_t(p)], !l.registered) : player.ToForm());
                if (r.body == "Done") {
                    l.ackedScore = player.score;
                    l.ackedWins += player.win;
                    l.registered = true;
                    ++done;
                } else {
                    ++notDone;
                    if (r.status >= 400 && r.status < 500) {
                        std::lock_guard<std::mutex> lock(refusalsMutex);
                        refusals.push_back(Numbered("", r.status) + " " + r.body);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    client = std::make_unique<FormClient>(front);
                }
            }
        });
    const auto finish = [&] {
        stop = true;
        for (auto& t : writers) t.join();
        writers.clear();
    };
    const auto progress = [&](int more) {
        const int target = done + more;
        return WaitFor([&] { return done >= target; }, 20);
    };

    if (!progress(150)) {
        finish();
        FAIL() << "the posts did not go through: " << done << " done\n" << haproxy_.Log();
    }
    // The second instance dies with posts in flight; the proxy notices and leaves it out.
    instances_[1].Kill();
    const bool noticed = WaitFor([&] { return ServerOf(1).status.starts_with("DOWN"); }, 15);
    const int doneWhileDown = done;
    const bool carried = noticed && progress(150);
    const int doneWithOne = done - doneWhileDown;
    // It starts again on its port (as systemd restarts it) and gets players once it
    // passes its health checks.
    StartInstance(1);
    const bool back = WaitFor([&] { return ServerOf(1).status == "UP"; }, 20);
    const int64_t sessionsAtReturn = ServerOf(1).sessions;
    const bool serving =
        back && WaitFor([&] { return ServerOf(1).sessions >= sessionsAtReturn + 50; }, 20) &&
        progress(100);
    finish();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(noticed) << "the killed instance never showed DOWN\n" << haproxy_.Log();
    ASSERT_TRUE(carried) << "posts stopped with one instance left: " << done << "\n"
                         << haproxy_.Log();
    ASSERT_TRUE(back) << "the restarted instance never came back UP\n" << haproxy_.Log();
    ASSERT_TRUE(serving) << "the restarted instance got no players\n" << haproxy_.Log();
    EXPECT_TRUE(refusals.empty()) << refusals.size()
                                  << " posts refused, the first: " << refusals.front();
    std::cout << "posts answered Done: " << done << " (" << doneWithOne
              << " through one instance); answered otherwise or not at all: " << notDone << "\n";

    // Every post answered "Done" is in the database.
    const auto stored = Database();
    for (int p = 0; p < kPlayers; ++p) {
        const Ledger& l = ledgers[size_t(p)];
        SCOPED_TRACE(Numbered("player ", p));
        const auto it = stored.find(Numbered("lb", p));
        if (l.ackedScore < 0) {
            ADD_FAILURE() << "no post of this player was answered Done";
            continue;
        }
        ASSERT_NE(it, stored.end()) << "the player is lost";
        EXPECT_GE(it->second.score, l.ackedScore);
        EXPECT_LE(it->second.score, l.sentScore);
        EXPECT_GE(it->second.win, l.ackedWins);
        EXPECT_LE(it->second.win, l.sentWins);
    }

    // The boards through the proxy are the database's, on both instances: each board is
    // read by turns (round robin) until four readings in a row match, which covers both;
    // a reply may be up to a board cache's age old.
    const auto sessionsBefore = haproxy_.Servers();
    struct Read {
        std::string path;
        score::test::Form form;
        Board expected;
    };
    std::vector<Read> reads = {
        {"/GetScoreZarvel.php",
         {{"table", "useZarvel"}, {"limit", "30"}},
         Expected(
             stored, [](const StoredPlayer&) { return true; }, false)},
        {"/GetDataMultiplayerZarvel.php",
         {{"table", "useZarvel"}, {"limit", "30"}},
         Expected(
             stored, [](const StoredPlayer& p) { return p.win > 0; }, true)}};
    for (const char* country : countries)
        reads.push_back(
            {"/GetScoreCountryZarvel.php",
             {{"table", "useZarvel"}, {"limit", "30"}, {"country", country}},
             Expected(
                 stored, [country](const StoredPlayer& p) { return p.country == country; },
                 false)});
    EXPECT_EQ(reads[0].expected.size(), size_t(kPlayers));
    for (const Read& read : reads) {
        SCOPED_TRACE(read.path + " " + read.form.back().second);
        Board last;
        int inARow = 0;
        WaitFor(
            [&] {
                last = Rows(FormClient(front).Post(read.path, read.form).body);
                inARow = last == read.expected ? inARow + 1 : 0;
                return inARow >= 4;
            },
            15);
        EXPECT_EQ(last, read.expected);
    }
    const auto sessionsAfter = haproxy_.Servers();
    for (int i = 0; i < kInstances; ++i)
        EXPECT_GT(sessionsAfter.at(Address(i)).sessions, sessionsBefore.at(Address(i)).sessions)
            << "instance " << i << " answered no board";

    for (int i = 0; i < kInstances; ++i) EXPECT_EQ(instances_[i].Stop(), 0) << instances_[i].Log();
}

// Each player is the address the proxy saw, told in X-Forwarded-For: the per-address
// limit (three requests, then a long wait) counts players, not the proxy. What a player
// puts in that header, through the proxy or straight to an instance, changes nothing.
TEST_F(LoadBalancerTest, InstancesBelieveTheForwardedAddressOfTheProxyOnly) {
    StartStack({"--rate-address", "0.001:3"});
    if (HasFatalFailure()) return;
    const int front = haproxy_.Port();
    const std::string board = "table=useZarvel&limit=1";
    const auto post = [&](int port, const std::string& from,
                          const std::vector<std::string>& headers = {}) {
        return LoopbackHttp::Post(port, from, "/GetScoreZarvel.php", board, headers).status;
    };

    // A player spends its allowance (three on each instance, which take it in turns)
    // and is refused; another player through the same proxy is counted on its own.
    int answered = 0;
    int refusedInARow = 0;
    for (int i = 0; i < 20 && refusedInARow < 4; ++i) {
        const int status = post(front, "127.0.0.11");
        answered += status == 200;
        refusedInARow = status == 429 ? refusedInARow + 1 : 0;
    }
    EXPECT_GE(answered, 3);
    EXPECT_LE(answered, 2 * 3);
    ASSERT_EQ(refusedInARow, 4);
    EXPECT_EQ(post(front, "127.0.0.12"), 200);
    // Naming another address in the header does not make the player someone else.
    EXPECT_EQ(post(front, "127.0.0.11", {"X-Forwarded-For: 127.0.0.99"}), 429);
    EXPECT_EQ(post(front, "127.0.0.11", {"X-Forwarded-For: 127.0.0.98, 127.0.0.97"}), 429);

    // Straight at an instance, each with a new address of its own making: one client
    // all the same. And a balancer that adds its own header line after the player's
    // (HAProxy's "option forwardfor" does) is believed for its own line only.
    for (int i = 0; i < kInstances; ++i) {
        SCOPED_TRACE(Numbered("instance ", i));
        std::vector<int> around;
        std::vector<int> twoLines;
        for (int k = 0; k < 4; ++k) {
            const std::string made = Numbered("X-Forwarded-For: 127.0.1.", 10 * i + k);
            around.push_back(post(ports_[i], Numbered("127.0.0.", 21 + i), {made}));
            twoLines.push_back(post(ports_[i], kProxyAddress,
                                    {made, Numbered("X-Forwarded-For: 127.0.0.", 31 + i)}));
        }
        EXPECT_EQ(around, (std::vector<int>{200, 200, 200, 429}));
        EXPECT_EQ(twoLines, (std::vector<int>{200, 200, 200, 429}));
    }
    // The proxy's health checks are never refused, however often they come; players do
    // not reach them through the proxy.
    EXPECT_EQ(UpCount(), kInstances);
    for (int i = 0; i < kInstances; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(LoopbackHttp::Get(ports_[i], "127.0.0.13", "/health").status, 200);
    EXPECT_EQ(LoopbackHttp::Get(front, "127.0.0.13", "/health").status, 404);
}

}  // namespace
}  // namespace zarvel::deploy::test
