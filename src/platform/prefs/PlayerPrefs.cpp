/*
 * Keeps the player's settings in one SQLite table behind static functions that share a single open
 * store. Open checks the file, prepares the statements and publishes the store only when all of
 * that worked; until then reads return their defaults and writes return false. A read or write
 * borrows a prepared statement, binds the key, steps it and hands it back reset. Failed steps are
 * noted in the store, where the outermost Batch reads them to choose commit or rollback and Save
 * reads them to report. The store and its counters carry no lock of their own.
 */
#include "platform/prefs/PlayerPrefs.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/core/Log.h"

namespace zarvel::platform {
namespace {

namespace fs = std::filesystem;

// The cap applies to reads and writes alike: 1024 bytes pass, 1025 are refused. It also keeps the
// casts of key sizes to int exact.
constexpr size_t kMaxKeyBytes = 1024;

// One open store with its statements, prepared once and reused for every call.
struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    // Number of live nested batches; the SQL transaction exists only while this is above zero.
    int batchDepth = 0;
    // Belongs to the current outermost batch and is cleared when the next one begins.
    bool batchFailed = false;
    // Outlives batches: it stays set until Save reads and clears it.
    bool writeFailed = false;

    // Statements are finalized before the connection they belong to is closed. A half-opened store
    // is fine here, since SQLite ignores null in both calls.
    ~Store() {
        for (sqlite3_stmt* s : {get, set, has, del, delAll, begin, commit, rollback})
            sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }
};

std::unique_ptr<Store> gStore;
std::string gPath;

// Resets a statement and drops its bindings when the call is done, on every path.
struct StatementUse {
    // Borrowed from the Store, which finalizes it later.
    sqlite3_stmt* s;
    ~StatementUse() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Errors of the surroundings (permissions, disk, locks) stop the game with a message; any
// other refusal means the file itself is unusable and is moved aside.
bool IsDamage(int rc) {
    // Extended codes carry the primary code in their low byte, so the mask folds them together:
    // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_AUTH:
            return false;
        default:
            return true;
    }
}

enum class OpenOutcome { ok, damaged, failed };

struct OpenResult {
    OpenOutcome outcome;
    std::string message;
    std::unique_ptr<Store> store;
};

// The message is copied out while the connection is still alive, because the caller's Store dies
// on return. Without a handle there is no connection text to ask for, so the code's generic text
// is used.
OpenResult Fail(Store& s, int rc, const std::string& path, const char* what) {
    std::string msg = "Cannot open the preference store " + path + " (" + what +
                      "): " + (s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc));
    return {IsDamage(rc) ? OpenOutcome::damaged : OpenOutcome::failed, msg, nullptr};
}

// Runs a pragma or statement that may return one row; the first column goes to firstValue.
int RunSql(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    // firstValue must come in empty, since text already in it is kept. Further rows are still
    // stepped through, so the statement runs to its end; only then does SQLITE_DONE become
    // SQLITE_OK.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (firstValue && firstValue->empty()) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            *firstValue = t ? reinterpret_cast<const char*>(t) : "";
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Every early return destroys the local Store and so closes the connection, which lets Open rename
// the file afterwards. The statements are prepared last, as they need the table to exist.
OpenResult TryOpen(const std::string& path) {
    auto s = std::make_unique<Store>();
    int rc =
        sqlite3_open_v2(path.c_str(), &s->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(*s, rc, path, "open");
    sqlite3_extended_result_codes(s->db, 1);
    // SQLite may fall back to a read-only connection when the file is write-protected and still
    // report success, so the mode has to be asked for.
    if (sqlite3_db_readonly(s->db, "main") == 1)
        return {OpenOutcome::failed,
                "Cannot open the preference store " + path + ": the file is read-only", nullptr};
    // Waits up to 5000 ms for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(s->db, 5000);

    std::string mode;
    rc = RunSql(s->db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return Fail(*s, rc, path, "journal mode");
    if (mode != "wal")
        return {OpenOutcome::failed,
                "Cannot open the preference store " + path + ": write-ahead log unavailable",
                nullptr};
    rc = RunSql(s->db, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return Fail(*s, rc, path, "synchronous");

    std::string check;
    rc = RunSql(s->db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return Fail(*s, rc, path, "check");
    if (check != "ok")
        return {OpenOutcome::damaged, "preference store failed its check: " + check, nullptr};

    // The value column has no declared type, so SQLite keeps text as text and integers as
    // integers. The getters depend on this: after SetString(key, "5") the column is TEXT, and
    // GetInt returns its default rather than 5.
    rc = RunSql(s->db,
                "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) "
                "WITHOUT ROWID");
    if (rc != SQLITE_OK) return Fail(*s, rc, path, "schema");

    struct {
        sqlite3_stmt** target;
        const char* sql;
    } statements[] = {
        {&s->get, "SELECT value FROM prefs WHERE key = ?1"},
        {&s->set, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)"},
        {&s->has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&s->del, "DELETE FROM prefs WHERE key = ?1"},
        {&s->delAll, "DELETE FROM prefs"},
        {&s->begin, "BEGIN IMMEDIATE"},
        {&s->commit, "COMMIT"},
        {&s->rollback, "ROLLBACK"},
    };
    // Each handle goes straight into the Store, so those prepared before a failure are finalized
    // with it. An existing prefs table with other columns gets past CREATE TABLE IF NOT EXISTS and
    // is first noticed here.
    for (auto& st : statements) {
        rc = sqlite3_prepare_v3(s->db, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.target, nullptr);
        if (rc != SQLITE_OK) {
            // A readable SQLite file of some other layout is not ours to use.
            OpenResult r = Fail(*s, rc, path, "statements");
            r.outcome = OpenOutcome::damaged;
            return r;
        }
    }
    return {OpenOutcome::ok, {}, std::move(s)};
}

// UTC and free of colons; the text takes 16 characters plus its terminator.
std::string TimeSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames the store and its log files aside; never deletes anything.
bool MoveAside(const std::string& path, std::string& movedTo) {
    std::error_code ec;
    std::string base = path + ".corrupt-" + TimeSuffix();
    std::string target = base;
    // Looks for a name that neither a store nor a log uses. If the plain stamped name is taken,
    // the next tries end in -1, -2 and so on.
    for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) return false;
    // The logs take the same new base name so they stay paired with their database and cannot be
    // picked up by the fresh one. A failure here is ignored because the main file has already
    // moved.
    for (const char* extra : {"-wal", "-shm"}) {
        if (fs::exists(path + extra, ec)) {
            std::error_code ignored;
            fs::rename(path + extra, target + extra, ignored);
        }
    }
    movedTo = target;
    return true;
}

// A refused write fails its batch too, so the batch still lands whole or not at all.
bool Refused(Store& s) {
    s.writeFailed = true;
    if (s.batchDepth > 0) s.batchFailed = true;
    return false;
}

bool CheckKey(std::string_view key) {
    if (key.size() <= kMaxKeyBytes) return true;
    Log::Get().error("preference key of {} bytes refused", key.size());
    return false;
}

// The pointer is borrowed and is null, after logging, when no store is open; callers test it
// before use.
Store* OpenStore() {
    if (!gStore) Log::Get().error("preference store used before it was opened");
    return gStore.get();
}

// Every write is one transaction of its own unless a Batch is open.
bool FinishWrite(Store& s, int rc, std::string_view key) {
    // Expects the code from sqlite3_step, and runs before the caller's StatementUse resets the
    // statement. Deleting an absent key also ends in SQLITE_DONE and so counts as success.
    if (rc == SQLITE_DONE) return true;
    Log::Get().error("preference write of '{}' failed: {}", key, sqlite3_errmsg(s.db));
    s.writeFailed = true;
    if (s.batchDepth > 0) s.batchFailed = true;
    return false;
}

bool Step(sqlite3_stmt* stmt) {
    StatementUse use{stmt};
    return sqlite3_step(stmt) == SQLITE_DONE;
}

}  // namespace

std::string PlayerPrefs::Open(const std::string& dataDir) {
    // The old store goes first, so a failed Open leaves nothing open.
    Close();
    if (dataDir.empty()) return "No data directory was given for the preference store";
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return "Cannot create the data directory " + dataDir + ": " + ec.message();
    if (!fs::is_directory(dataDir, ec))
        return "The data directory " + dataDir + " is not a directory";

    const std::string path = (fs::path(dataDir) / kFileName).string();
    OpenResult r = TryOpen(path);
    if (r.outcome == OpenOutcome::damaged) {
        std::string movedTo;
        if (!MoveAside(path, movedTo))
            return "The preference store " + path + " is damaged and could not be moved aside";
        Log::Get().warn("preference store {} was damaged ({}); moved to {}, starting from defaults",
                        path, r.message, movedTo);
        // Tried once more only: if the fresh file fails too, its message goes back to the caller.
        r = TryOpen(path);
    }
    if (r.outcome != OpenOutcome::ok) return r.message;
    gStore = std::move(r.store);
    gPath = path;
    return {};
}

void PlayerPrefs::Close() {
    // SQLite rolls back a transaction still open when its connection closes, so an unfinished
    // batch is lost.
    gStore.reset();
    gPath.clear();
}

bool PlayerPrefs::IsOpen() {
    return gStore != nullptr;
}

const std::string& PlayerPrefs::FilePath() {
    return gPath;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store* s = OpenStore();
    if (!s || !CheckKey(key)) return std::string(defaultValue);
    StatementUse use{s->get};
    // SQLITE_STATIC makes SQLite read the caller's bytes without copying them. That holds because
    // StatementUse drops the binding before the function returns.
    sqlite3_bind_text(s->get, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(s->get) != SQLITE_ROW || sqlite3_column_type(s->get, 0) != SQLITE_TEXT)
        return std::string(defaultValue);
    const int bytes = sqlite3_column_bytes(s->get, 0);
    if (size_t(bytes) > kMaxValueBytes) {
        Log::Get().warn("preference '{}' of {} bytes ignored", key, bytes);
        return std::string(defaultValue);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s->get, 0));
    // The copy is made before the statement is reset, which would invalidate the column's text.
    // Using the byte count keeps embedded zero bytes.
    return text ? std::string(text, size_t(bytes)) : std::string(defaultValue);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    Store* s = OpenStore();
    if (!s || !CheckKey(key)) return defaultValue;
    StatementUse use{s->get};
    sqlite3_bind_text(s->get, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(s->get) != SQLITE_ROW || sqlite3_column_type(s->get, 0) != SQLITE_INTEGER)
        return defaultValue;
    const sqlite3_int64 v = sqlite3_column_int64(s->get, 0);
    // SQLite integers have 64 bits; 2147483648, one above INT_MAX, gives the default instead of
    // wrapping.
    if (v < INT_MIN || v > INT_MAX) return defaultValue;
    return int(v);
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store* s = OpenStore();
    if (!s || !CheckKey(key)) return false;
    if (value.size() > kMaxValueBytes) {
        Log::Get().error("preference '{}' of {} bytes refused", key, value.size());
        // The value never reaches SQLite, so the failure is recorded by hand for Save and for an
        // open batch.
        return Refused(*s);
    }
    StatementUse use{s->set};
    sqlite3_bind_text(s->set, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(s->set, 2, value.data(), int(value.size()), SQLITE_STATIC);
    return FinishWrite(*s, sqlite3_step(s->set), key);
}

bool PlayerPrefs::SetInt(std::string_view key, int value) {
    Store* s = OpenStore();
    if (!s || !CheckKey(key)) return false;
    StatementUse use{s->set};
    sqlite3_bind_text(s->set, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s->set, 2, value);
    return FinishWrite(*s, sqlite3_step(s->set), key);
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store* s = OpenStore();
    if (!s || !CheckKey(key)) return false;
    StatementUse use{s->has};
    sqlite3_bind_text(s->has, 1, key.data(), int(key.size()), SQLITE_STATIC);
    // The value's type is not looked at, so a key can exist while GetInt or GetString still
    // returns the default.
    return sqlite3_step(s->has) == SQLITE_ROW;
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    Store* s = OpenStore();
    if (!s || !CheckKey(key)) return false;
    StatementUse use{s->del};
    sqlite3_bind_text(s->del, 1, key.data(), int(key.size()), SQLITE_STATIC);
    return FinishWrite(*s, sqlite3_step(s->del), key);
}

bool PlayerPrefs::DeleteAll() {
    Store* s = OpenStore();
    if (!s) return false;
    StatementUse use{s->delAll};
    return FinishWrite(*s, sqlite3_step(s->delAll), "*");
}

// Writes nothing itself. After one failed write the first Save returns false and the next returns
// true, unless another write failed in between.
bool PlayerPrefs::Save() {
    Store* s = OpenStore();
    if (!s) return false;
    const bool ok = !s->writeFailed;
    s->writeFailed = false;
    return ok;
}

bool PlayerPrefs::IntegrityOk() {
    Store* s = OpenStore();
    if (!s) return false;
    std::string check;
    return RunSql(s->db, "PRAGMA quick_check", &check) == SQLITE_OK && check == "ok";
}

PlayerPrefs::Batch::Batch() {
    Store* s = OpenStore();
    if (!s) return;
    if (s->batchDepth == 0) {
        // BEGIN IMMEDIATE takes the write lock now, so a conflict with another connection shows up
        // here and not at a later write. On failure active_ stays false and the destructor does
        // nothing.
        if (!Step(s->begin)) {
            Log::Get().error("preference transaction could not start: {}", sqlite3_errmsg(s->db));
            s->writeFailed = true;
            return;
        }
        s->batchFailed = false;
    }
    ++s->batchDepth;
    active_ = true;
}

PlayerPrefs::Batch::~Batch() {
    Store* s = gStore.get();
    // Only the outermost batch goes on. With two nested, the depth falls from 2 to 1 and the inner
    // one returns, then from 1 to 0 and the outer one commits.
    if (!active_ || !s || --s->batchDepth > 0) return;
    // One failed write skips the commit, so writes in the batch that had returned true are undone
    // as well, and Save then reports false.
    if (!s->batchFailed && Step(s->commit)) return;
    Log::Get().error("preference transaction rolled back: {}", sqlite3_errmsg(s->db));
    s->writeFailed = true;
    Step(s->rollback);
}

}  // namespace zarvel::platform
