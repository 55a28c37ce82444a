#include "SqliteGraphDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace zarvel::score {
namespace {

// $1 becomes ?1, SQLite's numbered parameter.
std::string Numbered(std::string_view sql) {
    std::string out(sql);
    // Comparing i + 1 keeps an empty string from wrapping the size around, and leaves a final '$'
    // as it is.
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '$' && out[i + 1] >= '0' && out[i + 1] <= '9') out[i] = '?';
    return out;
}

}  // namespace

class SqliteGraphDatabase::Statements : public GraphDatabase::Session {
public:
    explicit Statements(SqliteGraphDatabase& db) : db_(db) {}
    Rows Query(std::string_view sql, const Params& params) override { return db_.Run(sql, params); }

private:
    SqliteGraphDatabase& db_;
};

SqliteGraphDatabase::SqliteGraphDatabase(const std::string& path, size_t readers) {
    if (path.empty()) throw std::runtime_error("--db sqlite: needs a file path");
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        Exec("PRAGMA journal_mode = WAL");
        Exec("PRAGMA synchronous = FULL");
        Exec("BEGIN IMMEDIATE");
        for (std::string_view statement : Schema()) Exec(std::string(statement).c_str());
        Exec("COMMIT");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
    for (size_t i = 0; i < readers; ++i) {
        auto reader = std::make_unique<Reader>();
        if (sqlite3_open_v2(path.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // Reads go to the writing connection then, as they would with no readers.
            sqlite3_close(reader->db);
            break;
        }
        sqlite3_busy_timeout(reader->db, 5000);
        readers_.push_back(std::move(reader));
    }
}

SqliteGraphDatabase::~SqliteGraphDatabase() {
    for (auto& reader : readers_) {
        for (auto& [sql, s] : reader->prepared) sqlite3_finalize(s);
        sqlite3_close(reader->db);
    }
    for (auto& [sql, s] : prepared_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

void SqliteGraphDatabase::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQLite: " + message);
    }
}

GraphDatabase::Rows SqliteGraphDatabase::Run(std::string_view sql, const Params& params) {
    return Run(db_, prepared_, sql, params);
}

GraphDatabase::Rows SqliteGraphDatabase::Run(sqlite3* db, Prepared& prepared, std::string_view sql,
                                             const Params& params) {
    std::string key(sql);
    sqlite3_stmt*& s = prepared[key];
    if (!s) {
        const std::string text = Numbered(sql);
        if (sqlite3_prepare_v3(db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK) {
            prepared.erase(key);
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
        }
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const int at = int(i + 1);
        if (const auto* text = std::get_if<std::string>(&params[i]))
            sqlite3_bind_text(s, at, text->data(), int(text->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(s, at, std::get<int64_t>(params[i]));
    }
    Rows rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            row.emplace_back(text ? text : "");
        }
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db));
    return rows;
}

GraphDatabase::Rows SqliteGraphDatabase::Query(std::string_view sql, const Params& params) {
    // A lone SELECT reads the last commit on any connection; the first free reader takes it.
    if (!readers_.empty() && sql.starts_with("SELECT ")) {
        const size_t first = nextReader_.fetch_add(1, std::memory_order_relaxed);
        for (size_t i = 0; i < readers_.size(); ++i) {
            Reader& reader = *readers_[(first + i) % readers_.size()];
            std::unique_lock lock(reader.mutex, std::try_to_lock);
            if (lock.owns_lock()) return Run(reader.db, reader.prepared, sql, params);
        }
        Reader& reader = *readers_[first % readers_.size()];
        std::lock_guard lock(reader.mutex);
        return Run(reader.db, reader.prepared, sql, params);
    }
    std::lock_guard lock(mutex_);
    return Run(sql, params);
}

void SqliteGraphDatabase::Transaction(const std::function<void(Session&)>& work) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at once: the transaction's reads and writes see
    // one state, and no other writer slips in between.
    Exec("BEGIN IMMEDIATE");
    try {
        Statements session(*this);
        // The callback must query through this session: calling Query on the database itself would
        // lock mutex_ a second time on the same thread.
        work(session);
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace zarvel::score
