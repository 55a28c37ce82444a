// Durability: the service under a stream of posts is killed at random moments and
// started again; every post it answered "Done" is there afterwards.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "Numbered.h"
#include "ServiceFixture.h"

namespace zarvel::score::test {
namespace {

constexpr int kKills = 20;
constexpr int kWriters = 6;
constexpr int kPlayersPerWriter = 4;  // 24 players: the whole world board fits in 30 rows

struct Ledger {
    int64_t ackedScore = -1;  // best score answered "Done"
    int64_t sentScore = -1;   // best score sent at all
    int64_t ackedWins = 0;    // wins in posts answered "Done"
    int64_t sentWins = 0;     // wins in posts sent, answered or not
};

class KillTest : public ServiceFixture {};

TEST_P(KillTest, EveryPostAnsweredDoneSurvivesTwentySigkills) {
    StartService();
    std::atomic<int> port{service_.Port()};
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::array<Ledger, kWriters * kPlayersPerWriter> ledgers;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            int knownPort = -1;
            std::unique_ptr<FormClient> client;
            for (int64_t n = 1; !stop; ++n) {
                if (port != knownPort) {
                    knownPort = port;
                    client = std::make_unique<FormClient>(knownPort);
                }
                const int p = w * kPlayersPerWriter + int(n % kPlayersPerWriter);
                Ledger& l = ledgers[p];
                // Each player's scores only grow, so its stored best shows which of its
                // posts made it to the disk.
                const int64_t score = n * 10;
                l.sentScore = score;
                l.sentWins += 1;
                const Reply r = client->Post(
                    "/PostScoreZarvel.php",
                    Player{Numbered("kill", p), Numbered("P", p), "Null", "VN", score, 1}.ToForm());
                if (r.body == "Done") {
                    l.ackedScore = score;
                    l.ackedWins += 1;
                    ++done;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    client = std::make_unique<FormClient>(knownPort);
                }
            }
        });

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(20, 120);
    for (int k = 0; k < kKills; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        service_.Kill();
        std::vector<std::string> none;
        ASSERT_TRUE(service_.Start(dir_, Args(none))) << service_.Log();
        port = service_.Port();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    for (auto& t : writers) t.join();
    EXPECT_GT(done.load(), 100) << "too few posts went through to mean anything";

    client_ = std::make_unique<FormClient>(service_.Port());
    std::map<std::string, std::pair<int64_t, int64_t>> stored;  // name -> score, wins
    for (const auto& row : World()) stored[row.at(0)].first = std::stoll(row.at(2));
    for (const auto& row : Multiplayer()) stored[row.at(0)].second = std::stoll(row.at(2));
    for (size_t p = 0; p < ledgers.size(); ++p) {
        const Ledger& l = ledgers[p];
        if (l.ackedScore < 0) continue;
        const auto it = stored.find(Numbered("P", p));
        ASSERT_NE(it, stored.end()) << "player " << p << " lost";
        EXPECT_GE(it->second.first, l.ackedScore) << "player " << p;
        EXPECT_LE(it->second.first, l.sentScore) << "player " << p;
        EXPECT_GE(it->second.second, l.ackedWins) << "player " << p;
        EXPECT_LE(it->second.second, l.sentWins) << "player " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KillTest, testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);

}  // namespace
}  // namespace zarvel::score::test
