#include "BoardCache.h"

#include <limits>

namespace zarvel::score {
namespace {

// The country comes last, after two numbers, so whatever it contains cannot make two different
// keys share a name.
std::string Name(const BoardCache::Key& key) {
    std::string name = std::to_string(int(key.board));
    name += ':';
    name += std::to_string(key.limit);
    name += ':';
    name += key.country;
    return name;
}

}  // namespace

std::string BoardCache::Text(const std::vector<ScoreStore::Row>& rows) {
    if (rows.empty()) return "null";
    std::string text;
    for (const auto& row : rows) {
        text += row.name;
        text += ';';
        text += row.avatar;
        text += ';';
        text += std::to_string(row.value);
        text += '\n';
    }
    return text;
}

std::string BoardCache::Get(const Key& key, const Load& load) {
    return Fetch(key, load).first;
}

std::vector<ScoreStore::Row> BoardCache::Rows(const Key& key, const Load& load) {
    return *Fetch(key, load).second;
}

std::pair<std::string, std::shared_ptr<const std::vector<ScoreStore::Row>>> BoardCache::Fetch(
    const Key& key, const Load& load) {
    if (maxAge_.count() <= 0) {
        auto rows = std::make_shared<const std::vector<ScoreStore::Row>>(load());
        return {Text(*rows), rows};
    }
    const std::string name = Name(key);
    uint64_t commits;
    {
        std::lock_guard lock(mutex_);
        commits = commits_;
        const auto it = entries_.find(name);
        if (it != entries_.end() && Clock::now() - it->second.built < maxAge_)
            return {it->second.text, it->second.rows};
    }
    // Read outside the lock. Rows read while a commit landed may predate it: they are
    // answered but not kept, and the next reader reads again.
    auto rows = std::make_shared<const std::vector<ScoreStore::Row>>(load());
    Entry entry{Text(*rows), rows, key, std::numeric_limits<int64_t>::min(), {}, Clock::now()};
    if (int(rows->size()) >= key.limit && !rows->empty()) entry.lowest = rows->back().value;
    for (const auto& row : *rows) entry.players.insert(row.idUser);
    std::lock_guard lock(mutex_);
    if (commits == commits_) entries_[name] = entry;
    return {entry.text, rows};
}

bool BoardCache::Changes(const Entry& entry, const ScoreStore::Delta& delta) {
    if (entry.players.count(delta.idUser)) return true;  // a new name, avatar or value
    switch (entry.key.board) {
        case Board::World:
            // An equal score counts too, as a tie may change which rows are shown.
            return delta.score >= entry.lowest;
        case Board::Country:
            return delta.country == entry.key.country && delta.score >= entry.lowest;
        case Board::Multiplayer:
            // Any win therefore drops the reply, even if the player stays below its last row.
            return delta.win > 0;  // the delta does not carry the total
    }
    return true;
}

void BoardCache::Committed(const std::vector<ScoreStore::Delta>& deltas) {
    std::lock_guard lock(mutex_);
    // Raised even when no entry is dropped, because a load now under way has no entry yet that
    // could be checked.
    ++commits_;
    std::erase_if(entries_, [&](const auto& named) {
        for (const auto& delta : deltas)
            if (Changes(named.second, delta)) return true;
        return false;
    });
}

}  // namespace zarvel::score
