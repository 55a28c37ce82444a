#include "SqliteScoreStore.h"

#include <pthread.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "WalWriteBuffer.h"

namespace zarvel::score {
namespace {

// The players table is keyed by idUser itself (no rowid tree), and an update names only
// the columns that change, so a post that does not move a player on a board rewrites
// the player's row and no index page.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    country TEXT NOT NULL,
    score INTEGER NOT NULL,
    score_seq INTEGER NOT NULL,
    win INTEGER NOT NULL,
    lose INTEGER NOT NULL,
    fail INTEGER NOT NULL,
    win_seq INTEGER NOT NULL,
    device_key BLOB,
    post_seq INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS players_world ON players (score DESC, score_seq);
CREATE INDEX IF NOT EXISTS players_country ON players (country, score DESC, score_seq);
CREATE INDEX IF NOT EXISTS players_multiplayer ON players (win DESC, win_seq) WHERE win > 0;
CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters VALUES ('batch', 0);
)sql";

// Files made before posts were numbered lack the column: added with 0, "no number yet".
constexpr const char* kAddPostSeq =
    "ALTER TABLE players ADD COLUMN post_seq INTEGER NOT NULL DEFAULT 0";

// Parameters of the insert and of every update: ?1 id, ?2 name, ?3 avatar, ?4 country,
// ?5 score, ?6 score_seq, ?7 win, ?8 lose, ?9 fail, ?10 win_seq, ?11 device_key,
// ?12 post_seq.
constexpr const char* kInsert = R"sql(
INSERT INTO players (id, name, avatar, country, score, score_seq, win, lose, fail, win_seq,
                     device_key, post_seq)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)
)sql";

// What an update of a stored player changes besides name, avatar and the lose and fail
// counts: one statement for each combination.
enum Change : unsigned {
    kScore = 1,
    kWins = 2,
    kCountry = 4,
    kKey = 8,
    kPostSeq = 16,
    kChanges = 32
};

std::string UpdateSql(unsigned change) {
    std::string sql =
        "UPDATE players SET name = ?2, avatar = ?3, lose = lose + ?8, fail = fail + ?9";
    if (change & kScore) sql += ", score = ?5, score_seq = ?6";
    if (change & kWins) sql += ", win = win + ?7, win_seq = ?10";
    if (change & kCountry) sql += ", country = ?4";
    if (change & kKey) sql += ", device_key = ?11";
    if (change & kPostSeq) sql += ", post_seq = ?12";
    return sql + " WHERE id = ?1";
}

constexpr const char* kBoards[] = {
    "SELECT name, avatar, score, id FROM players ORDER BY score DESC, score_seq LIMIT ?1",
    "SELECT name, avatar, score, id FROM players WHERE country = ?2 "
    "ORDER BY score DESC, score_seq LIMIT ?1",
    "SELECT name, avatar, win, id FROM players WHERE win > 0 ORDER BY win DESC, win_seq LIMIT ?1",
};

}  // namespace

// Copies the log back into the file on a thread of its own, so that commits do not wait
// for it. SQLite starts the log over only when a write begins while everything in it has
// been copied; when commits come too fast for such a moment, the writer waits, once the
// log has grown past kMaxFrames, for the copy to catch up.
class SqliteScoreStore::Checkpointer {
public:
    static constexpr int kStartFrames = 2000;  // 8 MB of 4 KB pages
    static constexpr int kMaxFrames = 25000;   // 100 MB

    explicit Checkpointer(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + " to checkpoint it");
        }
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "score-checkpt");
            Run();
        });
    }
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        sqlite3_close(db_);
    }

    // The writer's log hook: after a commit the log holds `frames` frames.
    static int Committed(void* self, sqlite3*, const char*, int frames) {
        auto* c = static_cast<Checkpointer*>(self);
        {
            std::lock_guard lock(c->mutex_);
            c->frames_ = frames;
            c->copiedAll_ = false;
        }
        if (frames >= kStartFrames) c->wake_.notify_one();
        return SQLITE_OK;
    }

    // Before the writer begins a transaction.
    void BeforeWrite() {
        std::unique_lock lock(mutex_);
        if (frames_ < kMaxFrames) return;
        wake_.notify_one();
        caughtUp_.wait_for(lock, std::chrono::seconds(10), [this] { return copiedAll_ || stop_; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || (!copiedAll_ && frames_ >= kStartFrames); });
            if (stop_) return;
            const int framesBefore = frames_;
            lock.unlock();
            int log = 0;
            int copied = 0;
            const int rc =
                sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
            lock.lock();
            if (rc == SQLITE_OK && copied == log && frames_ == framesBefore && log == frames_) {
                copiedAll_ = true;
                caughtUp_.notify_all();
            } else if (rc != SQLITE_OK || copied == 0) {
                // Busy, or held back by a reader: try again a little later.
                wake_.wait_for(lock, std::chrono::milliseconds(2), [this] { return stop_; });
            }
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable caughtUp_;
    int frames_ = 0;
    bool copiedAll_ = true;
    bool stop_ = false;
    std::thread thread_;
};

class SqliteScoreStore::Connection {
public:
    Connection(const std::string& path, bool writer) {
        const int flags =
            writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX,
                            writer ? WalWriteBuffer::Vfs() : nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        if (writer) {
            Exec("PRAGMA journal_mode = WAL");
            if (JournalMode() != "wal")
                throw std::runtime_error(path + " cannot be put in WAL mode");
            Exec("PRAGMA synchronous = FULL");
            Exec("PRAGMA cache_size = -32768");
            Exec(kSchema);
            if (!HasColumn("players", "post_seq")) Exec(kAddPostSeq);
            // Every post looks its player up: read the players' pages into the cache at
            // once rather than one post at a time over the first minute of service.
            Exec("SELECT max(length(avatar)) FROM players");
            // Each commit's log frames go to the file in one write before its sync.
            if (!WalWriteBuffer::Gather(db_))
                throw std::runtime_error(path + ": the log is not open for writing");
        }
        for (int i = 0; i < 3; ++i) boards_[i] = Prepare(kBoards[i]);
        anyKey_ = Prepare("SELECT id, device_key FROM players WHERE device_key IS NOT NULL LIMIT 1");
        if (writer) {
            stored_ = Prepare(
                "SELECT score, country, device_key, name, avatar, post_seq FROM players WHERE "
                "id = ?1");
            insert_ = Prepare(kInsert);
            for (unsigned c = 0; c < kChanges; ++c) updates_[c] = Prepare(UpdateSql(c).c_str());
            nextBatch_ = Prepare(
                "UPDATE counters SET value = value + 1 WHERE name = 'batch' RETURNING value");
            begin_ = Prepare("BEGIN IMMEDIATE");
            commit_ = Prepare("COMMIT");
        }
    }
    ~Connection() {
        for (sqlite3_stmt* s :
             {boards_[0], boards_[1], boards_[2], anyKey_, stored_, insert_, nextBatch_, begin_,
              commit_})
            sqlite3_finalize(s);
        for (sqlite3_stmt* s : updates_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("SQLite: " + message);
        }
    }
    std::string JournalMode() {
        sqlite3_stmt* s = Prepare("PRAGMA journal_mode");
        std::string mode;
        if (sqlite3_step(s) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return mode;
    }
    bool HasColumn(const char* table, const char* column) {
        sqlite3_stmt* s = Prepare((std::string("PRAGMA table_info(") + table + ")").c_str());
        bool found = false;
        while (sqlite3_step(s) == SQLITE_ROW)
            found |= std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) ==
                     column;
        sqlite3_finalize(s);
        return found;
    }
    std::optional<std::pair<std::string, std::string>> AnySealedKey() {
        std::optional<std::pair<std::string, std::string>> out;
        const int rc = sqlite3_step(anyKey_);
        if (rc == SQLITE_ROW) {
            const auto* key = static_cast<const char*>(sqlite3_column_blob(anyKey_, 1));
            out.emplace(reinterpret_cast<const char*>(sqlite3_column_text(anyKey_, 0)),
                        std::string(key, sqlite3_column_bytes(anyKey_, 1)));
        }
        sqlite3_reset(anyKey_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return out;
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return s;
    }
    // Steps a statement that returns no rows, or one row it ignores.
    void Run(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }

    std::vector<Row> Board(int which, const std::string* country, int limit) {
        sqlite3_stmt* s = boards_[which];
        sqlite3_bind_int(s, 1, limit);
        if (country) sqlite3_bind_text(s, 2, country->data(), int(country->size()), SQLITE_STATIC);
        std::vector<Row> rows;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                            sqlite3_column_int64(s, 2),
                            reinterpret_cast<const char*>(sqlite3_column_text(s, 3))});
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return rows;
    }

    sqlite3* Handle() const { return db_; }

    void Commit(const std::vector<std::string>& ids, const Settle& settle) {
        Run(begin_);
        try {
            StoredKeys keys;
            known_.clear();
            known_.reserve(ids.size());
            for (const std::string& id : ids) {
                // Kept found or not: a new player's insert needs no second look.
                const Stored& found = known_.emplace(id, Find(id)).first->second;
                if (!found.key.empty()) keys.emplace(id, StoredPlayer{found.key, found.postSeq});
            }
            int64_t batch = 0;
            if (sqlite3_step(nextBatch_) != SQLITE_ROW)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
            batch = sqlite3_column_int64(nextBatch_, 0);
            sqlite3_reset(nextBatch_);
            for (const Delta& d : settle(keys, batch)) Write(d);
            Run(commit_);
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            // Frames of the rolled-back batch (if a large one spilled) go out now, not
            // later over another writer's.
            WalWriteBuffer::Flush(db_);
            throw;
        }
    }

private:
    // What a batch needs to know of a stored player.
    struct Stored {
        bool exists = false;
        int64_t score = 0;
        std::string country;
        std::string key;  // sealed device key, or empty
        std::string name;
        std::string avatar;
        int64_t postSeq = 0;
    };

    Stored Find(const std::string& id) {
        sqlite3_bind_text(stored_, 1, id.data(), int(id.size()), SQLITE_STATIC);
        Stored found;
        const int rc = sqlite3_step(stored_);
        if (rc == SQLITE_ROW) {
            found.exists = true;
            found.score = sqlite3_column_int64(stored_, 0);
            found.country = reinterpret_cast<const char*>(sqlite3_column_text(stored_, 1));
            if (const void* key = sqlite3_column_blob(stored_, 2))
                found.key.assign(static_cast<const char*>(key), sqlite3_column_bytes(stored_, 2));
            found.name = reinterpret_cast<const char*>(sqlite3_column_text(stored_, 3));
            found.avatar = reinterpret_cast<const char*>(sqlite3_column_text(stored_, 4));
            found.postSeq = sqlite3_column_int64(stored_, 5);
        }
        sqlite3_reset(stored_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return found;
    }

    // Inserts a new player, or merges the delta into the stored one (when it changes
    // anything): the best score only
    // goes up (and takes the delta's reach sequence when it does), counters add up, a
    // stored device key is never replaced.
    void Write(const Delta& d) {
        const auto it = known_.find(d.idUser);
        Stored looked;
        const Stored& stored = it != known_.end() ? it->second : (looked = Find(d.idUser));
        sqlite3_stmt* s = insert_;
        if (stored.exists) {
            unsigned change = 0;
            if (d.score > stored.score) change |= kScore;
            if (d.win > 0) change |= kWins;
            if (d.country != stored.country) change |= kCountry;
            if (!d.sealedKey.empty() && stored.key.empty()) change |= kKey;
            if (d.postSeq > stored.postSeq) change |= kPostSeq;
            // Most posts repeat the player's best with nothing new: nothing to write.
            if (change == 0 && d.lose == 0 && d.fail == 0 && d.name == stored.name &&
                d.avatar == stored.avatar)
                return;
            s = updates_[change];
        }
        auto text = [s](int i, const std::string& v) {
            sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
        };
        // A statement ignores the parameters it does not use.
        text(1, d.idUser);
        text(2, d.name);
        text(3, d.avatar);
        text(4, d.country);
        sqlite3_bind_int64(s, 5, d.score);
        sqlite3_bind_int64(s, 6, d.scoreSeq);
        sqlite3_bind_int64(s, 7, d.win);
        sqlite3_bind_int64(s, 8, d.lose);
        sqlite3_bind_int64(s, 9, d.fail);
        sqlite3_bind_int64(s, 10, d.winSeq);
        sqlite3_bind_int64(s, 12, d.postSeq);
        if (d.sealedKey.empty())
            sqlite3_bind_null(s, 11);
        else
            sqlite3_bind_blob(s, 11, d.sealedKey.data(), int(d.sealedKey.size()), SQLITE_STATIC);
        Run(s);
        sqlite3_clear_bindings(s);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* boards_[3] = {};
    sqlite3_stmt* anyKey_ = nullptr;
    sqlite3_stmt* stored_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* updates_[kChanges] = {};
    // The players of the batch being written, as stored before it (exists false for new ones).
    std::unordered_map<std::string, Stored> known_;
    sqlite3_stmt* nextBatch_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

SqliteScoreStore::SqliteScoreStore(const std::string& path, size_t readers) {
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    writer_ = std::make_unique<Connection>(path, true);
    checkpointer_ = std::make_unique<Checkpointer>(path);
    // Replaces SQLite's own checkpoints in the writer's commits.
    sqlite3_wal_hook(writer_->Handle(), &Checkpointer::Committed, checkpointer_.get());
    readers_ = std::make_unique<ConnectionPool<Connection>>(
        [path] { return std::make_unique<Connection>(path, false); }, readers);
}

SqliteScoreStore::~SqliteScoreStore() = default;

void SqliteScoreStore::Commit(const std::vector<std::string>& idUsers, const Settle& settle) {
    checkpointer_->BeforeWrite();
    writer_->Commit(idUsers, settle);
}

std::vector<ScoreStore::Row> SqliteScoreStore::Board(int which, const std::string* country,
                                                     int limit) {
    return readers_->With([&](Connection& c) { return c.Board(which, country, limit); });
}

std::optional<std::pair<std::string, std::string>> SqliteScoreStore::AnySealedKey() {
    return readers_->With([](Connection& c) { return c.AnySealedKey(); });
}

std::vector<ScoreStore::Row> SqliteScoreStore::World(int limit) {
    return Board(0, nullptr, limit);
}

std::vector<ScoreStore::Row> SqliteScoreStore::Country(const std::string& country, int limit) {
    return Board(1, &country, limit);
}

std::vector<ScoreStore::Row> SqliteScoreStore::Multiplayer(int limit) {
    return Board(2, nullptr, limit);
}

}  // namespace zarvel::score
