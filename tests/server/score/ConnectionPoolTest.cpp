#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ConnectionPool.h"
#include "ScoreStore.h"

namespace zarvel::score {
namespace {

struct FakeConnection {
    static inline std::atomic<int> open{0};
    FakeConnection() { ++open; }
    ~FakeConnection() { --open; }
};

TEST(ConnectionPoolTest, OpensNoMoreThanTheLimitAndDropsAConnectionThatFailed) {
    ConnectionPool<FakeConnection> pool([] { return std::make_unique<FakeConnection>(); }, 2);
    std::atomic<int> busy{0}, mostBusy{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                pool.With([&](FakeConnection&) {
                    const int now = ++busy;
                    int seen = mostBusy;
                    while (now > seen && !mostBusy.compare_exchange_weak(seen, now)) {
                    }
                    std::this_thread::yield();
                    --busy;
                    return 0;
                });
        });
    for (auto& r : readers) r.join();
    EXPECT_LE(mostBusy.load(), 2);
    EXPECT_LE(FakeConnection::open.load(), 2);
    const int before = FakeConnection::open;
    EXPECT_THROW(pool.With([](FakeConnection&) -> int { throw std::runtime_error("lost"); }),
                 std::runtime_error);
    EXPECT_EQ(FakeConnection::open.load(), before - 1);
    EXPECT_EQ(pool.With([](FakeConnection&) { return 7; }), 7);
}

TEST(ScoreStoreTest, LoggedAddressesHideThePassword) {
    EXPECT_EQ(ScoreStore::Redacted("postgresql://score:s3cret@db.example:5432/zarvel"),
              "postgresql://score:***@db.example:5432/zarvel");
    EXPECT_EQ(ScoreStore::Redacted("postgresql://db.example/zarvel?user=score&password=s3cret&x=1"),
              "postgresql://db.example/zarvel?user=score&password=***&x=1");
    EXPECT_EQ(ScoreStore::Redacted("postgresql://score@db.example/zarvel"),
              "postgresql://score@db.example/zarvel");
    EXPECT_EQ(ScoreStore::Redacted("sqlite:/var/lib/zarvel/score.sqlite3"),
              "sqlite:/var/lib/zarvel/score.sqlite3");
    EXPECT_THROW(ScoreStore::Open("mysql://x"), std::runtime_error);
}

}  // namespace
}  // namespace zarvel::score
