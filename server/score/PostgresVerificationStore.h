#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "VerificationStore.h"

struct pg_conn;

namespace zarvel::score {

// The claims in the PostgreSQL database of the scores, on one connection: every instance
// behind a balancer files claims into the same tables, and any of their verifiers may
// take a waiting one (the first verdict stands).
class PostgresVerificationStore : public VerificationStore {
public:
    // Connects and creates the tables when needed. Throws std::runtime_error.
    explicit PostgresVerificationStore(const std::string& url);
    ~PostgresVerificationStore() override;
    PostgresVerificationStore(const PostgresVerificationStore&) = delete;
    PostgresVerificationStore& operator=(const PostgresVerificationStore&) = delete;

    Filed File(const Claim& claim) override;
    std::vector<Job> Pending(const std::string& version, int64_t after, int limit) override;
    void Settle(int64_t id, bool verified, const std::string& reason) override;
    std::vector<Outcome> Outcomes(const std::string& idUser, int limit) override;
    std::vector<ScoreStore::Row> World(int limit) override;
    std::vector<ScoreStore::Row> Country(const std::string& country, int limit) override;
    std::unordered_map<std::string, int64_t> Bests(
        const std::vector<std::string>& idUsers) override;

private:
    using Rows = std::vector<std::vector<std::string>>;
    // Runs one statement with text parameters; its rows as text. Reconnects once when the
    // connection was lost. Throws with PostgreSQL's message.
    Rows Run(const char* sql, const std::vector<std::string>& params = {});
    void Connect();

    std::string url_;
    std::mutex mutex_;
    pg_conn* conn_ = nullptr;
};

}  // namespace zarvel::score
