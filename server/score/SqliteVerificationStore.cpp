#include "SqliteVerificationStore.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace zarvel::score {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS claims (
    id INTEGER PRIMARY KEY,
    id_user TEXT NOT NULL,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    country TEXT NOT NULL,
    score INTEGER NOT NULL,
    digest BLOB NOT NULL,
    version TEXT NOT NULL,
    replay BLOB,
    state INTEGER NOT NULL,
    reason TEXT NOT NULL,
    posted INTEGER NOT NULL,
    UNIQUE (digest, id_user, score)
);
CREATE INDEX IF NOT EXISTS claims_waiting ON claims (version, id) WHERE state = 0;
CREATE INDEX IF NOT EXISTS claims_player ON claims (id_user, id);
CREATE TABLE IF NOT EXISTS verified (
    id_user TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    country TEXT NOT NULL,
    score INTEGER NOT NULL,
    seq INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS verified_world ON verified (score DESC, seq);
CREATE INDEX IF NOT EXISTS verified_country ON verified (country, score DESC, seq);
)sql";

// One statement, finalized when it goes; every failure throws with SQLite's message.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Text(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Blob(int i, const std::string& v) {
        sqlite3_bind_blob(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Int(int i, int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    int64_t ColumnInt(int i) { return sqlite3_column_int64(s_, i); }
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    std::string ColumnText(int i) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s_, i))) : std::string();
    }

private:
    [[noreturn]] void Fail() {
        throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Exec(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

SqliteVerificationStore::SqliteVerificationStore(const std::string& path) {
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        Exec(db_, "PRAGMA journal_mode = WAL");
        Exec(db_, "PRAGMA synchronous = FULL");
        Exec(db_, kSchema);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteVerificationStore::~SqliteVerificationStore() {
    sqlite3_close(db_);
}

VerificationStore::Filed SqliteVerificationStore::File(const Claim& c) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    Filed filed;
    {
        Statement same(db_,
                       "SELECT id, state, reason FROM claims WHERE digest = ?1 AND "
                       "id_user = ?2 AND score = ?3");
        same.Blob(1, c.digest).Text(2, c.idUser).Int(3, c.score);
        if (same.Step()) {
            filed.id = same.ColumnInt(0);
            filed.state = State(same.ColumnInt(1));
            filed.reason = same.ColumnText(2);
            return filed;
        }
    }
    State state = State::Pending;
    std::string reason;
    if (!c.problem.empty()) {
        state = State::Refused;
        reason = "bad replay: " + c.problem;
    } else {
        Statement other(db_, "SELECT 1 FROM claims WHERE digest = ?1 AND id_user != ?2 LIMIT 1");
        other.Blob(1, c.digest).Text(2, c.idUser);
        if (other.Step()) {
            state = State::Refused;
            reason = "replay of another player's run";
        }
    }
    if (state == State::Pending) {
        Statement waiting(db_, "SELECT count(*) FROM claims WHERE id_user = ?1 AND state = 0");
        waiting.Text(1, c.idUser);
        if (waiting.Step() && waiting.ColumnInt(0) >= kMaxPendingPerPlayer) {
            filed.reason = "too many replays of this player waiting";
            return filed;
        }
    }
    Statement insert(db_,
                     "INSERT INTO claims (id_user, name, avatar, country, score, digest, "
                     "version, replay, state, reason, posted) VALUES (?1, ?2, ?3, ?4, ?5, "
                     "?6, ?7, ?8, ?9, ?10, ?11) RETURNING id");
    insert.Text(1, c.idUser).Text(2, c.name).Text(3, c.avatar).Text(4, c.country).Int(5, c.score);
    insert.Blob(6, c.digest).Text(7, c.version).Int(9, int64_t(state)).Text(10, reason);
    insert.Int(11, NowSeconds());
    // A refused claim keeps no replay.
    if (state == State::Pending) insert.Blob(8, c.replay);
    if (!insert.Step()) throw std::runtime_error("SQLite: no id for a new claim");
    filed.id = insert.ColumnInt(0);
    filed.state = state;
    filed.reason = reason;
    filed.fresh = state == State::Pending;
    insert.Step();
    t.Commit();
    return filed;
}

std::vector<VerificationStore::Job> SqliteVerificationStore::Pending(const std::string& version,
                                                               int64_t after, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT id, id_user, score, replay FROM claims WHERE state = 0 AND "
                "version = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
    s.Text(1, version).Int(2, after).Int(3, limit);
    std::vector<Job> jobs;
    while (s.Step())
        jobs.push_back({s.ColumnInt(0), s.ColumnText(1), s.ColumnInt(2), version, s.ColumnText(3)});
    return jobs;
}

void SqliteVerificationStore::Settle(int64_t id, bool verified, const std::string& reason) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    Statement update(db_,
                     "UPDATE claims SET state = ?2, reason = ?3, replay = NULL WHERE id = "
                     "?1 AND state = 0 RETURNING id_user, name, avatar, country, score");
    update.Int(1, id).Int(2, int64_t(verified ? State::Verified : State::Refused)).Text(3, reason);
    if (!update.Step()) return;  // settled already
    if (verified) {
        Statement best(db_, R"sql(
INSERT INTO verified (id_user, name, avatar, country, score, seq) VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT (id_user) DO UPDATE SET name = excluded.name, avatar = excluded.avatar,
    country = excluded.country, score = excluded.score, seq = excluded.seq
WHERE excluded.score > verified.score)sql");
        best.Text(1, update.ColumnText(0)).Text(2, update.ColumnText(1));
        best.Text(3, update.ColumnText(2)).Text(4, update.ColumnText(3));
        best.Int(5, update.ColumnInt(4)).Int(6, id);
        best.Step();
    }
    update.Step();
    t.Commit();
}

std::vector<VerificationStore::Outcome> SqliteVerificationStore::Outcomes(const std::string& idUser,
                                                                    int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT score, state, reason FROM claims WHERE id_user = ?1 ORDER BY id "
                "DESC LIMIT ?2");
    s.Text(1, idUser).Int(2, limit);
    std::vector<Outcome> out;
    while (s.Step()) out.push_back({s.ColumnInt(0), State(s.ColumnInt(1)), s.ColumnText(2)});
    return out;
}

std::vector<ScoreStore::Row> SqliteVerificationStore::Board(const std::string* country, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_, country ? "SELECT name, avatar, score, id_user FROM verified WHERE country "
                               "= ?2 ORDER BY score DESC, seq LIMIT ?1"
                             : "SELECT name, avatar, score, id_user FROM verified ORDER BY "
                               "score DESC, seq LIMIT ?1");
    s.Int(1, limit);
    if (country) s.Text(2, *country);
    std::vector<ScoreStore::Row> rows;
    while (s.Step())
        rows.push_back({s.ColumnText(0), s.ColumnText(1), s.ColumnInt(2), s.ColumnText(3)});
    return rows;
}

std::vector<ScoreStore::Row> SqliteVerificationStore::World(int limit) {
    return Board(nullptr, limit);
}

std::vector<ScoreStore::Row> SqliteVerificationStore::Country(const std::string& country, int limit) {
    return Board(&country, limit);
}

std::unordered_map<std::string, int64_t> SqliteVerificationStore::Bests(
    const std::vector<std::string>& idUsers) {
    std::lock_guard lock(mutex_);
    std::unordered_map<std::string, int64_t> out;
    Statement s(db_, "SELECT score FROM verified WHERE id_user = ?1");
    for (const std::string& id : idUsers) {
        s.Text(1, id);
        if (s.Step()) out[id] = s.ColumnInt(0);
        s.Reset();
    }
    return out;
}

}  // namespace zarvel::score
