#include "SqliteScoreStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace zarvel::score {
namespace {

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
    device_key BLOB
);
CREATE INDEX IF NOT EXISTS players_world ON players (score DESC, score_seq);
CREATE INDEX IF NOT EXISTS players_country ON players (country, score DESC, score_seq);
CREATE INDEX IF NOT EXISTS players_multiplayer ON players (win DESC, win_seq) WHERE win > 0;
CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters VALUES ('batch', 0);
)sql";

constexpr const char* kUpsert = R"sql(
INSERT INTO players (id, name, avatar, country, score, score_seq, win, lose, fail, win_seq,
                     device_key)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)
ON CONFLICT (id) DO UPDATE SET
    name = excluded.name, avatar = excluded.avatar, country = excluded.country,
    score_seq = CASE WHEN excluded.score > players.score THEN excluded.score_seq
                     ELSE players.score_seq END,
    score = MAX(players.score, excluded.score),
    win = players.win + excluded.win, lose = players.lose + excluded.lose,
    fail = players.fail + excluded.fail,
    win_seq = CASE WHEN excluded.win > 0 THEN excluded.win_seq ELSE players.win_seq END,
    device_key = COALESCE(players.device_key, excluded.device_key)
)sql";

constexpr const char* kBoards[] = {
    "SELECT name, avatar, score FROM players ORDER BY score DESC, score_seq LIMIT ?1",
    "SELECT name, avatar, score FROM players WHERE country = ?2 "
    "ORDER BY score DESC, score_seq LIMIT ?1",
    "SELECT name, avatar, win FROM players WHERE win > 0 ORDER BY win DESC, win_seq LIMIT ?1",
};

}  // namespace

class SqliteScoreStore::Connection {
public:
    Connection(const std::string& path, bool writer) {
        const int flags =
            writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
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
            Exec(kSchema);
        }
        for (int i = 0; i < 3; ++i) boards_[i] = Prepare(kBoards[i]);
        if (writer) {
            keyLookup_ =
                Prepare("SELECT device_key FROM players WHERE id = ?1 AND device_key IS NOT NULL");
            upsert_ = Prepare(kUpsert);
            nextBatch_ = Prepare(
                "UPDATE counters SET value = value + 1 WHERE name = 'batch' RETURNING value");
            begin_ = Prepare("BEGIN IMMEDIATE");
            commit_ = Prepare("COMMIT");
        }
    }
    ~Connection() {
        for (sqlite3_stmt* s :
             {boards_[0], boards_[1], boards_[2], keyLookup_, upsert_, nextBatch_, begin_, commit_})
            sqlite3_finalize(s);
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
                            sqlite3_column_int64(s, 2)});
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        return rows;
    }

    void Commit(const std::vector<std::string>& ids, const Settle& settle) {
        Run(begin_);
        try {
            StoredKeys keys;
            for (const std::string& id : ids) {
                sqlite3_bind_text(keyLookup_, 1, id.data(), int(id.size()), SQLITE_STATIC);
                if (sqlite3_step(keyLookup_) == SQLITE_ROW)
                    keys.emplace(
                        id,
                        std::string(static_cast<const char*>(sqlite3_column_blob(keyLookup_, 0)),
                                    sqlite3_column_bytes(keyLookup_, 0)));
                sqlite3_reset(keyLookup_);
            }
            int64_t batch = 0;
            if (sqlite3_step(nextBatch_) != SQLITE_ROW)
                throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
            batch = sqlite3_column_int64(nextBatch_, 0);
            sqlite3_reset(nextBatch_);
            for (const Delta& d : settle(keys, batch)) {
                sqlite3_stmt* s = upsert_;
                auto text = [s](int i, const std::string& v) {
                    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
                };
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
                if (d.sealedKey.empty())
                    sqlite3_bind_null(s, 11);
                else
                    sqlite3_bind_blob(s, 11, d.sealedKey.data(), int(d.sealedKey.size()),
                                      SQLITE_STATIC);
                Run(s);
                sqlite3_clear_bindings(s);
            }
            Run(commit_);
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* boards_[3] = {};
    sqlite3_stmt* keyLookup_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* nextBatch_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

SqliteScoreStore::SqliteScoreStore(const std::string& path) {
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    writer_ = std::make_unique<Connection>(path, true);
    readers_ = std::make_unique<ConnectionPool<Connection>>(
        [path] { return std::make_unique<Connection>(path, false); });
}

SqliteScoreStore::~SqliteScoreStore() = default;

void SqliteScoreStore::Commit(const std::vector<std::string>& idUsers, const Settle& settle) {
    writer_->Commit(idUsers, settle);
}

std::vector<ScoreStore::Row> SqliteScoreStore::Board(int which, const std::string* country,
                                                     int limit) {
    return readers_->With([&](Connection& c) { return c.Board(which, country, limit); });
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
