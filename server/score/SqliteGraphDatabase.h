#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "GraphDatabase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zarvel::score {

// The friends tables in the score service's SQLite file, on a connection of their own
// beside the score store's (the file is in WAL mode, so readers never wait for it): one
// connection writes, one statement at a time, and lone reads (a token checked on every
// call) go to a few read-only connections beside it.
class SqliteGraphDatabase : public GraphDatabase {
public:
    explicit SqliteGraphDatabase(const std::string& path, size_t readers = 0);
    ~SqliteGraphDatabase() override;

    Rows Query(std::string_view sql, const Params& params = {}) override;
    void Transaction(const std::function<void(Session&)>& work) override;

private:
    class Statements;
    using Prepared = std::unordered_map<std::string, sqlite3_stmt*>;
    struct Reader {
        std::mutex mutex;
        sqlite3* db = nullptr;
        Prepared prepared;
    };
    Rows Run(std::string_view sql, const Params& params);
    static Rows Run(sqlite3* db, Prepared& prepared, std::string_view sql, const Params& params);
    void Exec(const char* sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    Prepared prepared_;
    std::vector<std::unique_ptr<Reader>> readers_;
    std::atomic<size_t> nextReader_{0};
};

}  // namespace zarvel::score
