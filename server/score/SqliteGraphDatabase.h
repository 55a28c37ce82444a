#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "GraphDatabase.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zarvel::score {

// The friends tables in the score service's SQLite file, on a connection of their own
// beside the score store's (the file is in WAL mode, so readers never wait for it). The
// friends service is light: one connection, one statement at a time.
class SqliteGraphDatabase : public GraphDatabase {
public:
    explicit SqliteGraphDatabase(const std::string& path);
    ~SqliteGraphDatabase() override;

    Rows Query(std::string_view sql, const Params& params = {}) override;
    void Transaction(const std::function<void(Session&)>& work) override;

private:
    class Statements;
    Rows Run(std::string_view sql, const Params& params);
    void Exec(const char* sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> prepared_;
};

}  // namespace zarvel::score
