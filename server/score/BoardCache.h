#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ScoreStore.h"

namespace zarvel::score {

// Board replies as last read, kept until a commit can change them. After each commit
// (before its posts are answered, so a player told "Done" never reads a board from
// before the post) the cache forgets every reply that one of the commit's players is on,
// or could now enter: a best score at or above the reply's lowest row, on its board; any
// win, on the multiplayer board. A reply also ages out after maxAge, which bounds how
// long a board changed by another instance sharing the database (or by a post whose
// best score the delta does not show, such as a player moving country with a lower
// score) can be shown.
class BoardCache {
public:
    using Clock = std::chrono::steady_clock;
    enum class Board { World, Country, Multiplayer };
    struct Key {
        Board board;
        std::string country;  // for Board::Country
        int limit;
    };
    using Load = std::function<std::vector<ScoreStore::Row>()>;

    // maxAge 0 turns the cache off.
    explicit BoardCache(std::chrono::milliseconds maxAge) : maxAge_(maxAge) {}

    // The reply for key, read with load when there is no fresh one.
    std::string Get(const Key& key, const Load& load);
    // The same reply's rows (players' ids included), from the same cache.
    std::vector<ScoreStore::Row> Rows(const Key& key, const Load& load);
    // Forgets the replies the committed deltas can change.
    void Committed(const std::vector<ScoreStore::Delta>& deltas);

    // "name;avatar;value" lines, each ended by a line feed; "null" for no rows.
    static std::string Text(const std::vector<ScoreStore::Row>& rows);

private:
    struct Entry {
        std::string text;
        std::shared_ptr<const std::vector<ScoreStore::Row>> rows;
        Key key;
        int64_t lowest;  // value of the last row, or the lowest value when the board is short
        std::unordered_set<std::string> players;
        Clock::time_point built;
    };
    static bool Changes(const Entry& entry, const ScoreStore::Delta& delta);
    // The text and rows of the reply for key, cached or read.
    std::pair<std::string, std::shared_ptr<const std::vector<ScoreStore::Row>>> Fetch(
        const Key& key, const Load& load);

    std::chrono::milliseconds maxAge_;
    std::mutex mutex_;
    uint64_t commits_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zarvel::score
