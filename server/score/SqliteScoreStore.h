#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ConnectionPool.h"
#include "ScoreStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zarvel::score {

// The embedded backend: one SQLite file in WAL mode with full synchronisation, so a
// commit is on disk when it returns. One writer connection (the group committer's
// thread), a pool of read connections for the boards, which WAL lets read while a
// commit is in progress, and a thread that copies the log back into the file beside the
// commits rather than in their way.
class SqliteScoreStore : public ScoreStore {
public:
    // Opens (creating when needed) the file and its folder; boards read on at most
    // `readers` connections. Throws on failure.
    SqliteScoreStore(const std::string& path, size_t readers);
    ~SqliteScoreStore() override;

    void Commit(const std::vector<std::string>& idUsers, const Settle& settle) override;
    std::vector<Row> World(int limit) override;
    std::vector<Row> Country(const std::string& country, int limit) override;
    std::vector<Row> Multiplayer(int limit) override;
    std::optional<std::pair<std::string, std::string>> AnySealedKey() override;

private:
    class Connection;
    class Checkpointer;
    std::vector<Row> Board(int which, const std::string* country, int limit);

    // Destroyed in reverse: the checkpointer and the readers close before the writer,
    // whose close, as the last connection, folds the log into the file.
    std::unique_ptr<Connection> writer_;
    std::unique_ptr<ConnectionPool<Connection>> readers_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace zarvel::score
