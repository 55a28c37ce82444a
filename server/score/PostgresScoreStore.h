#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ConnectionPool.h"
#include "ScoreStore.h"

namespace zarvel::score {

// The backend for several service instances: PostgreSQL through libpq, with the
// server's default synchronous commit, so a commit is on disk when it returns. A batch
// is a handful of round trips whatever its size (arrays in, unnest on the server); rows
// are written in idUser order so that instances sharing the database take their row
// locks in one order, and a transaction that still loses a deadlock is retried.
class PostgresScoreStore : public ScoreStore {
public:
    // Connects and creates the tables when missing; boards read on at most `readers`
    // connections, and up to `writers` batches commit at once (the server merges their
    // flushes to disk). Throws on failure.
    PostgresScoreStore(std::string conninfo, size_t readers, size_t writers);
    ~PostgresScoreStore() override;

    void Commit(const std::vector<std::string>& idUsers, const Settle& settle) override;
    std::vector<Row> World(int limit) override;
    std::vector<Row> Country(const std::string& country, int limit) override;
    std::vector<Row> Multiplayer(int limit) override;
    std::optional<std::pair<std::string, std::string>> AnySealedKey() override;
    size_t Writers() const override { return writerCount_; }

    // A PostgreSQL array literal of texts (or of bytea in hex when bytes is set); an
    // empty element of a bytea array is NULL.
    static std::string ArrayLiteral(const std::vector<std::string>& items, bool bytes = false);

private:
    class Connection;
    std::vector<Row> Board(const char* statement, const std::string* country, int limit);

    std::string conninfo_;
    size_t writerCount_;
    std::unique_ptr<ConnectionPool<Connection>> writers_;
    std::unique_ptr<ConnectionPool<Connection>> readers_;
};

}  // namespace zarvel::score
