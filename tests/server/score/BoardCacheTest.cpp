#include <gtest/gtest.h>

#include <thread>

#include "BoardCache.h"

namespace zarvel::score {
namespace {

using Board = BoardCache::Board;
using Rows = std::vector<ScoreStore::Row>;

ScoreStore::Delta Delta(const std::string& id, int64_t score, const std::string& country = "VN",
                        int64_t win = 0) {
    ScoreStore::Delta d;
    d.idUser = id;
    d.score = score;
    d.country = country;
    d.win = win;
    return d;
}

// A cache over a fixed set of rows that counts its reads.
struct Fixture {
    BoardCache cache{std::chrono::milliseconds(10000)};
    Rows rows = {{"A", "Null", 300, "a"}, {"B", "Null", 200, "b"}};
    int reads = 0;
    std::string Get(Board board, int limit = 2, const std::string& country = "") {
        return cache.Get({board, country, limit}, [&] {
            ++reads;
            return rows;
        });
    }
};

TEST(BoardCacheTest, RepliesAreLinesOfThreeFields) {
    EXPECT_EQ(BoardCache::Text({}), "null");
    EXPECT_EQ(BoardCache::Text({{"Ann", "Null", 12, "x"}, {"Bob", "http://h/p", 3, "y"}}),
              "Ann;Null;12\nBob;http://h/p;3\n");
}

TEST(BoardCacheTest, AFullBoardIsForgottenOnlyByPlayersOnItOrReachingItsLowestRow) {
    Fixture f;
    f.Get(Board::World);
    f.cache.Committed({Delta("c", 199), Delta("d", 150, "FR")});
    f.Get(Board::World);
    EXPECT_EQ(f.reads, 1) << "nobody could enter the board";
    f.cache.Committed({Delta("c", 200)});
    f.Get(Board::World);
    EXPECT_EQ(f.reads, 2) << "a score at the lowest row";
    f.cache.Committed({Delta("b", 1)});
    f.Get(Board::World);
    EXPECT_EQ(f.reads, 3) << "a player on the board may have a new name";
}

TEST(BoardCacheTest, CountryBoardsAreForgottenByTheirOwnCountry) {
    Fixture f;
    f.Get(Board::Country, 2, "VN");
    f.cache.Committed({Delta("c", 900, "FR")});
    f.Get(Board::Country, 2, "VN");
    EXPECT_EQ(f.reads, 1);
    f.cache.Committed({Delta("c", 900, "VN")});
    f.Get(Board::Country, 2, "VN");
    EXPECT_EQ(f.reads, 2);
}

TEST(BoardCacheTest, ShortBoardsAndTheMultiplayerBoardAreForgottenByAnyoneWhoCanEnter) {
    Fixture f;
    f.Get(Board::World, 30);  // two rows of thirty: anyone enters
    f.cache.Committed({Delta("c", 0)});
    f.Get(Board::World, 30);
    EXPECT_EQ(f.reads, 2);
    f.Get(Board::Multiplayer);
    f.cache.Committed({Delta("c", 0, "VN", 0)});
    f.Get(Board::Multiplayer);
    EXPECT_EQ(f.reads, 3) << "no win, no change";
    f.cache.Committed({Delta("c", 0, "VN", 1)});
    f.Get(Board::Multiplayer);
    EXPECT_EQ(f.reads, 4);
}

TEST(BoardCacheTest, RowsReadWhileACommitLandsAreNotKept) {
    Fixture f;
    f.cache.Get({Board::World, "", 2}, [&] {
        ++f.reads;
        f.cache.Committed({Delta("z", 0, "FR")});
        return f.rows;
    });
    f.Get(Board::World);
    EXPECT_EQ(f.reads, 2);
}

TEST(BoardCacheTest, RepliesAgeOutAndZeroAgeTurnsTheCacheOff) {
    BoardCache cache(std::chrono::milliseconds(100));
    int reads = 0;
    auto load = [&] {
        ++reads;
        return Rows{};
    };
    cache.Get({Board::World, "", 30}, load);
    cache.Get({Board::World, "", 30}, load);
    EXPECT_EQ(reads, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    cache.Get({Board::World, "", 30}, load);
    EXPECT_EQ(reads, 2);
    BoardCache off(std::chrono::milliseconds(0));
    off.Get({Board::World, "", 30}, load);
    off.Get({Board::World, "", 30}, load);
    EXPECT_EQ(reads, 4);
}

}  // namespace
}  // namespace zarvel::score
