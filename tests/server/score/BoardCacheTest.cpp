#include <gtest/gtest.h>

#include <thread>

#include "BoardCache.h"

namespace zarvel::score {
namespace {

TEST(BoardCacheTest, ReusesAReplyUntilACommitOrItsAgeRenewsIt) {
    BoardCache cache(std::chrono::milliseconds(200));
    int built = 0;
    auto make = [&] { return "rows " + std::to_string(++built); };
    EXPECT_EQ(cache.Get("world", make), "rows 1");
    EXPECT_EQ(cache.Get("world", make), "rows 1");
    EXPECT_EQ(cache.Get("country VN", make), "rows 2") << "each board on its own";
    cache.Invalidate();
    EXPECT_EQ(cache.Get("world", make), "rows 3");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(cache.Get("world", make), "rows 4");
}

TEST(BoardCacheTest, ACommitWhileBuildingLeavesTheReplyOld) {
    BoardCache cache(std::chrono::milliseconds(10000));
    int built = 0;
    EXPECT_EQ(cache.Get("world",
                        [&] {
                            cache.Invalidate();  // a commit lands while the rows are read
                            return std::string("before");
                        }),
              "before");
    EXPECT_EQ(cache.Get("world", [&] { return std::string("after") + std::to_string(++built); }),
              "after1");
}

TEST(BoardCacheTest, ZeroAgeTurnsItOff) {
    BoardCache cache(std::chrono::milliseconds(0));
    int built = 0;
    auto make = [&] { return std::to_string(++built); };
    EXPECT_EQ(cache.Get("world", make), "1");
    EXPECT_EQ(cache.Get("world", make), "2");
}

}  // namespace
}  // namespace zarvel::score
