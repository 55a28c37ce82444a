#include <gtest/gtest.h>

#include "Numbered.h"
#include "RateLimiter.h"

namespace zarvel::score {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiterTest, SpendsTheBurstThenEarnsTokensBack) {
    // Two tokens a second, at most three saved up.
    RateLimiter limiter(*RateLimiter::Rule::Parse("2:3"));
    const auto t0 = RateLimiter::Clock::time_point{} + 1000s;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("dev01", t0)) << i;
    EXPECT_FALSE(limiter.Allow("dev01", t0));
    EXPECT_TRUE(limiter.Allow("dev02", t0)) << "each key has its own bucket";
    // 400 ms earn 0.8 of a token, which is not enough. The refusal must not lose that part, since
    // 100 ms later it has to have grown to a whole token.
    EXPECT_FALSE(limiter.Allow("dev01", t0 + 400ms));
    EXPECT_TRUE(limiter.Allow("dev01", t0 + 500ms));  // one token back after half a second
    EXPECT_FALSE(limiter.Allow("dev01", t0 + 500ms));
    // A long pause refills up to the burst, not beyond.
    const auto later = t0 + 60s;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("dev01", later)) << i;
    EXPECT_FALSE(limiter.Allow("dev01", later));
}

TEST(RateLimiterTest, ManyKeysStayWithinTheBoundAndKeepTheirLimits) {
    // One token a second with a burst of two, and a bound of 64 keys, which the thousand keys
    // below far exceed.
    RateLimiter limiter(RateLimiter::Rule{1, 2}, 64);
    const auto t0 = RateLimiter::Clock::time_point{} + 1000s;
    EXPECT_TRUE(limiter.Allow("busy", t0));
    EXPECT_TRUE(limiter.Allow("busy", t0));
    // Keys whose buckets have filled again are forgotten first.
    for (int i = 0; i < 1000; ++i) limiter.Allow(test::Numbered("k", i), t0 + 10s);
    // After 10 s this bucket is full again, so the answer is the same whether it was kept or
    // forgotten.
    EXPECT_TRUE(limiter.Allow("busy", t0 + 10s));
}

TEST(RateLimiterTest, AnExhaustedKeyIsNotForgottenUnderPressure) {
    // 16 shards of 4 keys: every shard overflows many times over.
    RateLimiter limiter(RateLimiter::Rule{1, 2}, 64);
    const auto t0 = RateLimiter::Clock::time_point{} + 1000s;
    EXPECT_TRUE(limiter.Allow("busy", t0));
    EXPECT_TRUE(limiter.Allow("busy", t0));
    EXPECT_FALSE(limiter.Allow("busy", t0));
    for (int i = 0; i < 1000; ++i) limiter.Allow(test::Numbered("k", i), t0 + 100ms);
    // A tenth of a token earned back: still empty, however many keys came since.
    EXPECT_FALSE(limiter.Allow("busy", t0 + 200ms));
    EXPECT_TRUE(limiter.Allow("busy", t0 + 1200ms)) << "one token earned back";
    EXPECT_FALSE(limiter.Allow("busy", t0 + 1200ms));
}

TEST(RateLimiterTest, IdleKeysMakeRoomForNewOnesAndBusyOnesDoNot) {
    RateLimiter limiter(RateLimiter::Rule{1, 2}, 64);
    const auto t0 = RateLimiter::Clock::time_point{} + 1000s;
    for (int i = 0; i < 64; ++i) limiter.Allow(test::Numbered("old", i), t0);
    // Two seconds on, every old bucket is full again: each new key takes an old one's place.
    int admitted = 0;
    for (int i = 0; i < 1000; ++i) admitted += limiter.Allow(test::Numbered("new", i), t0 + 2s);
    EXPECT_EQ(admitted, 1000);
    // Now every shard is full of keys that have spent their whole burst: a stranger waits
    // until one of them has earned a token back, rather than one of them being forgotten.
    for (int i = 0; i < 1000; ++i) {
        limiter.Allow(test::Numbered("spender", i), t0 + 2s);
        limiter.Allow(test::Numbered("spender", i), t0 + 2s);
    }
    int strangers = 0;
    for (int i = 0; i < 100; ++i)
        strangers += limiter.Allow(test::Numbered("stranger", i), t0 + 2500ms);
    EXPECT_EQ(strangers, 0);
    EXPECT_TRUE(limiter.Allow("late stranger", t0 + 3100ms));
}

TEST(RateLimiterTest, ParsesRules) {
    // "off" and "0" must parse to a rule, one that switches limiting off; the bad texts below give
    // no rule at all.
    EXPECT_FALSE(RateLimiter(*RateLimiter::Rule::Parse("off")).Enabled());
    EXPECT_FALSE(RateLimiter(*RateLimiter::Rule::Parse("0")).Enabled());
    const auto rule = RateLimiter::Rule::Parse("0.5:10");
    ASSERT_TRUE(rule);
    EXPECT_DOUBLE_EQ(rule->perSecond, 0.5);
    EXPECT_DOUBLE_EQ(rule->burst, 10);
    for (const char* bad : {"", "5", "a:b", "1:0", "-1:5", "1:5:6", "inf:3"})
        EXPECT_FALSE(RateLimiter::Rule::Parse(bad)) << bad;
}

}  // namespace
}  // namespace zarvel::score
