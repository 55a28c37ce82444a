#pragma once
#include <mutex>
#include <string>

#include "VerificationStore.h"

struct sqlite3;

namespace zarvel::score {

// The claims in one SQLite file (WAL, full synchronisation), one connection.
class SqliteVerificationStore : public VerificationStore {
public:
    // Opens (creating when needed) the file and its folder. Throws std::runtime_error.
    explicit SqliteVerificationStore(const std::string& path);
    ~SqliteVerificationStore() override;
    SqliteVerificationStore(const SqliteVerificationStore&) = delete;
    SqliteVerificationStore& operator=(const SqliteVerificationStore&) = delete;

    Filed File(const Claim& claim) override;
    std::vector<Job> Pending(const std::string& version, int64_t after, int limit) override;
    void Settle(int64_t id, bool verified, const std::string& reason) override;
    std::vector<Outcome> Outcomes(const std::string& idUser, int limit) override;
    std::vector<ScoreStore::Row> World(int limit) override;
    std::vector<ScoreStore::Row> Country(const std::string& country, int limit) override;
    std::unordered_map<std::string, int64_t> Bests(
        const std::vector<std::string>& idUsers) override;

private:
    std::vector<ScoreStore::Row> Board(const std::string* country, int limit);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace zarvel::score
