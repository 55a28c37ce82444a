#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "GraphAccounts.h"
#include "SqliteGraphDatabase.h"
#include "TokenCache.h"

namespace zarvel::score {
namespace {

using std::chrono::milliseconds;

TEST(TokenCacheTest, KeepsAHolderForItsAgeAndNeverPutsBackARevokedOne) {
    TokenCache cache(milliseconds(1000));
    const auto t0 = TokenCache::Clock::now();
    cache.Keep("h1", {"7", "Ann Lee", 100}, t0);
    ASSERT_TRUE(cache.Find("h1", t0 + milliseconds(999)));
    EXPECT_EQ(cache.Find("h1", t0 + milliseconds(999))->account, "7");
    EXPECT_FALSE(cache.Find("h1", t0 + milliseconds(1000))) << "aged out";

    // A check that read the database just before the logout must not cache it again.
    cache.Keep("h2", {"8", "Bo", 100});
    cache.Forget("h2");
    cache.Keep("h2", {"8", "Bo", 100});
    EXPECT_FALSE(cache.Find("h2"));

    TokenCache off(milliseconds(0));
    off.Keep("h", {"1", "X", 100});
    EXPECT_FALSE(off.Find("h"));
}

// Two instances on one database, each with its own cache of token holders.
struct TwoInstances : ::testing::Test {
    std::string dir = [] {
        char pattern[] = "/tmp/zarvel-token-cache-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    SqliteGraphDatabase db{dir + "/score.sqlite3"};
    GraphAccounts here{db, 1000, 3600, milliseconds(60'000)};
    GraphAccounts there{db, 1000, 3600, milliseconds(50)};
    std::string token;
    const int64_t now = 1'700'000'000;

    void SetUp() override {
        const auto account = here.SignIn("Ann Lee", "password1", now * 1000);
        ASSERT_TRUE(std::holds_alternative<GraphAccounts::Account>(account));
        db.Transaction([&](GraphDatabase::Session& s) {
            token = here.IssueToken(s, std::get<GraphAccounts::Account>(account).id, now);
        });
    }
    ~TwoInstances() override { std::filesystem::remove_all(dir); }
};

TEST_F(TwoInstances, ALogoutRefusesTheTokenAtOnceWhereItWasCached) {
    ASSERT_EQ(here.Authenticate(token, now).state, GraphAccounts::TokenState::Good);
    EXPECT_EQ(here.Authenticate(token, now).account.name, "Ann Lee");
    here.RevokeToken(token);
    EXPECT_EQ(here.Authenticate(token, now).state, GraphAccounts::TokenState::Unknown);
}

TEST_F(TwoInstances, ALogoutElsewhereIsSeenOnceTheShortCacheLetsGo) {
    ASSERT_EQ(there.Authenticate(token, now).state, GraphAccounts::TokenState::Good);
    here.RevokeToken(token);
    // Well past the other instance's 50 ms.
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(there.Authenticate(token, now).state, GraphAccounts::TokenState::Unknown);
}

TEST_F(TwoInstances, ACachedTokenStillExpiresOnTime) {
    ASSERT_EQ(here.Authenticate(token, now).state, GraphAccounts::TokenState::Good);
    EXPECT_EQ(here.Authenticate(token, now + 3600).state, GraphAccounts::TokenState::Expired);
}

}  // namespace
}  // namespace zarvel::score
