#include "PostgresVerificationStore.h"

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "common/scorepost/ScoreSignature.h"

namespace zarvel::score {
namespace {

constexpr const char* kSchema = R"sql(
SELECT pg_advisory_lock(727012);
CREATE TABLE IF NOT EXISTS claims (
    id BIGSERIAL PRIMARY KEY,
    id_user TEXT NOT NULL,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    digest BYTEA NOT NULL,
    version TEXT NOT NULL,
    replay BYTEA,
    state SMALLINT NOT NULL,
    reason TEXT NOT NULL,
    posted BIGINT NOT NULL,
    UNIQUE (digest, id_user, score)
);
CREATE INDEX IF NOT EXISTS claims_waiting ON claims (version, id) WHERE state = 0;
CREATE INDEX IF NOT EXISTS claims_player ON claims (id_user, id);
CREATE TABLE IF NOT EXISTS verified (
    id_user TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    seq BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS verified_world ON verified (score DESC, seq);
CREATE INDEX IF NOT EXISTS verified_country ON verified (country, score DESC, seq);
SELECT pg_advisory_unlock(727012);
)sql";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string Hex(const std::string& bytes) {
    return ScoreSignature::ToHex(bytes);
}

int64_t Number(const std::string& text) {
    return std::stoll(text);
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PostgresVerificationStore::PostgresVerificationStore(const std::string& url) : url_(url) {
    Connect();
    Result r(PQexec(conn_, kSchema), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK && PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
}

PostgresVerificationStore::~PostgresVerificationStore() {
    PQfinish(conn_);
}

void PostgresVerificationStore::Connect() {
    PQfinish(conn_);
    conn_ = PQconnectdb(url_.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect to PostgreSQL: " + message);
    }
}

PostgresVerificationStore::Rows PostgresVerificationStore::Run(
    const char* sql, const std::vector<std::string>& params) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) Connect();
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    Result r(PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0),
             &PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    Rows rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        std::vector<std::string> row;
        for (int k = 0; k < PQnfields(r.get()); ++k)
            row.emplace_back(PQgetvalue(r.get(), i, k), size_t(PQgetlength(r.get(), i, k)));
        rows.push_back(std::move(row));
    }
    return rows;
}

VerificationStore::Filed PostgresVerificationStore::File(const Claim& c) {
    std::lock_guard lock(mutex_);
    const std::string digest = Hex(c.digest);
    Run("BEGIN");
    try {
        // Claims of one replay, from any instance, are filed one at a time.
        Run("SELECT pg_advisory_xact_lock(727013, hashtext($1))", {digest});
        Filed filed;
        const auto same = Run(
            "SELECT id, state, reason FROM claims WHERE digest = decode($1, 'hex') AND "
            "id_user = $2 AND score = $3",
            {digest, c.idUser, std::to_string(c.score)});
        if (!same.empty()) {
            Run("COMMIT");
            filed.id = Number(same[0][0]);
            filed.state = State(Number(same[0][1]));
            filed.reason = same[0][2];
            return filed;
        }
        State state = State::Pending;
        std::string reason;
        if (!c.problem.empty()) {
            state = State::Refused;
            reason = "bad replay: " + c.problem;
        } else if (!Run("SELECT 1 FROM claims WHERE digest = decode($1, 'hex') AND id_user <> $2 "
                        "LIMIT 1",
                        {digest, c.idUser})
                        .empty()) {
            state = State::Refused;
            reason = "replay of another player's run";
        }
        if (state == State::Pending) {
            const auto waiting =
                Run("SELECT count(*) FROM claims WHERE id_user = $1 AND state = 0", {c.idUser});
            if (Number(waiting[0][0]) >= kMaxPendingPerPlayer) {
                Run("COMMIT");
                filed.reason = "too many replays of this player waiting";
                return filed;
            }
        }
        // A refused claim keeps no replay.
        const auto id = Run(
            "INSERT INTO claims (id_user, name, avatar, country, score, digest, version, replay, "
            "state, reason, posted) VALUES ($1, $2, $3, $4, $5, decode($6, 'hex'), $7, "
            "CASE WHEN $9::smallint = 0 THEN decode($8, 'hex') END, $9, $10, $11) RETURNING id",
            {c.idUser, c.name, c.avatar, c.country, std::to_string(c.score), digest, c.version,
             Hex(c.replay), std::to_string(int(state)), reason, std::to_string(NowSeconds())});
        Run("COMMIT");
        filed.id = Number(id[0][0]);
        filed.state = state;
        filed.reason = reason;
        filed.fresh = state == State::Pending;
        return filed;
    } catch (...) {
        try {
            Run("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

std::vector<VerificationStore::Job> PostgresVerificationStore::Pending(const std::string& version,
                                                                       int64_t after, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<Job> jobs;
    for (auto& row : Run("SELECT id, id_user, score, encode(replay, 'hex') FROM claims WHERE "
                         "state = 0 AND version = $1 AND id > $2 ORDER BY id LIMIT $3",
                         {version, std::to_string(after), std::to_string(limit)})) {
        auto replay = ScoreSignature::FromHex(row[3]);
        jobs.push_back({Number(row[0]), row[1], Number(row[2]), version, replay ? *replay : ""});
    }
    return jobs;
}

void PostgresVerificationStore::Settle(int64_t id, bool verified, const std::string& reason) {
    std::lock_guard lock(mutex_);
    // One statement: the first verdict stands, and a verified one raises the player's best.
    Run(R"sql(
WITH settled AS (
    UPDATE claims SET state = $2, reason = $3, replay = NULL WHERE id = $1 AND state = 0
    RETURNING id, id_user, name, avatar, country, score)
INSERT INTO verified (id_user, name, avatar, country, score, seq)
SELECT id_user, name, avatar, country, score, id FROM settled WHERE $2 = 1
ON CONFLICT (id_user) DO UPDATE SET name = excluded.name, avatar = excluded.avatar,
    country = excluded.country, score = excluded.score, seq = excluded.seq
WHERE excluded.score > verified.score)sql",
        {std::to_string(id), std::to_string(int(verified ? State::Verified : State::Refused)),
         reason});
}

std::vector<VerificationStore::Outcome> PostgresVerificationStore::Outcomes(
    const std::string& idUser, int limit) {
    std::lock_guard lock(mutex_);
    std::vector<Outcome> out;
    for (auto& row : Run("SELECT score, state, reason FROM claims WHERE id_user = $1 ORDER BY id "
                         "DESC LIMIT $2",
                         {idUser, std::to_string(limit)}))
        out.push_back({Number(row[0]), State(Number(row[1])), row[2]});
    return out;
}

std::vector<ScoreStore::Row> PostgresVerificationStore::World(int limit) {
    std::lock_guard lock(mutex_);
    std::vector<ScoreStore::Row> rows;
    for (auto& r : Run("SELECT name, avatar, score, id_user FROM verified ORDER BY score DESC, "
                       "seq LIMIT $1",
                       {std::to_string(limit)}))
        rows.push_back({r[0], r[1], Number(r[2]), r[3]});
    return rows;
}

std::vector<ScoreStore::Row> PostgresVerificationStore::Country(const std::string& country,
                                                                int limit) {
    std::lock_guard lock(mutex_);
    std::vector<ScoreStore::Row> rows;
    for (auto& r : Run("SELECT name, avatar, score, id_user FROM verified WHERE country = $2 "
                       "ORDER BY score DESC, seq LIMIT $1",
                       {std::to_string(limit), country}))
        rows.push_back({r[0], r[1], Number(r[2]), r[3]});
    return rows;
}

std::unordered_map<std::string, int64_t> PostgresVerificationStore::Bests(
    const std::vector<std::string>& idUsers) {
    std::unordered_map<std::string, int64_t> out;
    if (idUsers.empty()) return out;
    // One array literal: every id quoted, its quotes and backslashes escaped.
    std::string ids = "{";
    for (const std::string& id : idUsers) {
        if (ids.size() > 1) ids += ',';
        ids += '"';
        for (char c : id) {
            if (c == '"' || c == '\\') ids += '\\';
            ids += c;
        }
        ids += '"';
    }
    ids += '}';
    std::lock_guard lock(mutex_);
    for (auto& row :
         Run("SELECT id_user, score FROM verified WHERE id_user = ANY($1::text[])", {ids}))
        out[row[0]] = Number(row[1]);
    return out;
}

}  // namespace zarvel::score
