#include "PostgresScoreStore.h"

#include <libpq-fe.h>

#include <cstring>
#include <stdexcept>

#include "common/scorepost/ScoreSignature.h"

namespace zarvel::score {
namespace {

// Pages keep a fifth free, so that a post that moves the player on no board is a
// heap-only update that rewrites no index.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_lock(727011);
CREATE TABLE IF NOT EXISTS players (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    avatar TEXT NOT NULL,
    country TEXT NOT NULL,
    score BIGINT NOT NULL,
    score_seq BIGINT NOT NULL,
    win BIGINT NOT NULL,
    lose BIGINT NOT NULL,
    fail BIGINT NOT NULL,
    win_seq BIGINT NOT NULL,
    device_key BYTEA,
    post_seq BIGINT NOT NULL DEFAULT 0
) WITH (fillfactor = 80);
-- Tables made before posts were numbered: the column with 0, "no number yet".
ALTER TABLE players ADD COLUMN IF NOT EXISTS post_seq BIGINT NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS players_world ON players (score DESC, score_seq);
CREATE INDEX IF NOT EXISTS players_country ON players (country, score DESC, score_seq);
CREATE INDEX IF NOT EXISTS players_multiplayer ON players (win DESC, win_seq) WHERE win > 0;
CREATE SEQUENCE IF NOT EXISTS score_batches;
SELECT pg_advisory_unlock(727011);
)sql";

constexpr const char* kUpsert = R"sql(
INSERT INTO players (id, name, avatar, country, score, score_seq, win, lose, fail, win_seq,
                     device_key, post_seq)
SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[],
                     $6::bigint[], $7::bigint[], $8::bigint[], $9::bigint[], $10::bigint[],
                     $11::bytea[], $12::bigint[])
ON CONFLICT (id) DO UPDATE SET
    name = excluded.name, avatar = excluded.avatar, country = excluded.country,
    score_seq = CASE WHEN excluded.score > players.score THEN excluded.score_seq
                     ELSE players.score_seq END,
    score = GREATEST(players.score, excluded.score),
    win = players.win + excluded.win, lose = players.lose + excluded.lose,
    fail = players.fail + excluded.fail,
    win_seq = CASE WHEN excluded.win > 0 THEN excluded.win_seq ELSE players.win_seq END,
    device_key = COALESCE(players.device_key, excluded.device_key),
    post_seq = GREATEST(players.post_seq, excluded.post_seq)
WHERE excluded.score > players.score OR excluded.win > 0 OR excluded.lose > 0
    OR excluded.fail > 0 OR players.name <> excluded.name OR players.avatar <> excluded.avatar
    OR players.country <> excluded.country
    OR (players.device_key IS NULL AND excluded.device_key IS NOT NULL)
    OR excluded.post_seq > players.post_seq
)sql";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A failed statement; retry says whether running the transaction again may succeed.
struct PgError : std::runtime_error {
    PgError(const std::string& what, bool canRetry) : std::runtime_error(what), retry(canRetry) {}
    bool retry;
};

}  // namespace

class PostgresScoreStore::Connection {
public:
    explicit Connection(const std::string& conninfo, bool createSchema = false)
        : conn_(PQconnectdb(conninfo.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw std::runtime_error("cannot connect to PostgreSQL: " + message);
        }
        // The destructor does not run when a constructor throws, so a failed setup closes the
        // connection here.
        try {
            Setup(createSchema);
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }
    ~Connection() { PQfinish(conn_); }

    void Setup(bool createSchema) {
        Check(Result(PQexec(conn_, "SET client_min_messages = warning"), &PQclear),
              PGRES_COMMAND_OK);
        if (createSchema) Check(Result(PQexec(conn_, kSchema), &PQclear), PGRES_TUPLES_OK);
        Prepare("world",
                "SELECT name, avatar, score, id FROM players ORDER BY score DESC, score_seq "
                "LIMIT $1");
        Prepare("country",
                "SELECT name, avatar, score, id FROM players WHERE country = $2 "
                "ORDER BY score DESC, score_seq LIMIT $1");
        Prepare("multiplayer",
                "SELECT name, avatar, win, id FROM players WHERE win > 0 "
                "ORDER BY win DESC, win_seq LIMIT $1");
        // Locked until the commit, in idUser order: a batch on another connection (or
        // another instance) waits, so that it sees the post numbers this one writes.
        Prepare("keys",
                "SELECT id, device_key, post_seq::text FROM players WHERE id = ANY($1::text[]) "
                "AND device_key IS NOT NULL ORDER BY id FOR UPDATE");
        Prepare("any key",
                "SELECT id, device_key FROM players WHERE device_key IS NOT NULL LIMIT 1");
        Prepare("batch", "SELECT nextval('score_batches')");
        Prepare("upsert", kUpsert);
    }

    // Takes ownership of the result and hands it back only if it has the expected status.
    // Otherwise it throws, and the result is freed on the way out; state points into it and stays
    // valid until then.
    Result Check(Result r, ExecStatusType expected) {
        if (r && PQresultStatus(r.get()) == expected) return r;
        const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        // Deadlock, serialisation failure or a lost connection: the transaction did not
        // happen and may be tried again (on a fresh connection when this one is gone).
        const bool retry =
            (state && (std::strcmp(state, "40P01") == 0 || std::strcmp(state, "40001") == 0)) ||
            PQstatus(conn_) != CONNECTION_OK;
        throw PgError(std::string("PostgreSQL: ") + PQerrorMessage(conn_), retry);
    }
    void Prepare(const char* name, const char* sql) {
        Check(Result(PQprepare(conn_, name, sql, 0, nullptr), &PQclear), PGRES_COMMAND_OK);
    }
    // For commands that return no rows, such as BEGIN and COMMIT; a SELECT would fail the status
    // check.
    Result Exec(const char* sql) {
        return Check(Result(PQexec(conn_, sql), &PQclear), PGRES_COMMAND_OK);
    }
    // Parameters go as zero-terminated text, so binary values must be encoded first, as
    // ArrayLiteral does. resultFormat 0 asks for text columns and 1 for binary ones.
    Result Run(const char* statement, const std::vector<std::string>& params,
               ExecStatusType expected, int resultFormat = 0) {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p.c_str());
        return Check(Result(PQexecPrepared(conn_, statement, int(values.size()), values.data(),
                                           nullptr, nullptr, resultFormat),
                            &PQclear),
                     expected);
    }
    bool Healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
    void Reset() { PQreset(conn_); }

    // The limit is $1 in each board statement and the country, when given, is $2, so the order of
    // params matters. Columns are read by position: name, avatar, number, id.
    std::vector<Row> Board(const char* statement, const std::string* country, int limit) {
        std::vector<std::string> params = {std::to_string(limit)};
        if (country) params.push_back(*country);
        Result r = Run(statement, params, PGRES_TUPLES_OK);
        std::vector<Row> rows;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            rows.push_back({PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1),
                            std::stoll(PQgetvalue(r.get(), i, 2)), PQgetvalue(r.get(), i, 3)});
        return rows;
    }

    void Commit(const std::vector<std::string>& ids, const Settle& settle) {
        Exec("BEGIN");
        try {
            StoredKeys keys;
            Result found = Run("keys", {ArrayLiteral(ids)}, PGRES_TUPLES_OK, 1);
            for (int i = 0; i < PQntuples(found.get()); ++i)
                keys.emplace(
                    std::string(PQgetvalue(found.get(), i, 0), PQgetlength(found.get(), i, 0)),
                    StoredPlayer{std::string(PQgetvalue(found.get(), i, 1),
                                             PQgetlength(found.get(), i, 1)),
                                 std::stoll(std::string(PQgetvalue(found.get(), i, 2),
                                                        PQgetlength(found.get(), i, 2)))});
            Result batch = Run("batch", {}, PGRES_TUPLES_OK);
            const std::vector<Delta> deltas =
                settle(keys, std::stoll(PQgetvalue(batch.get(), 0, 0)));
            if (!deltas.empty()) {
                std::vector<std::vector<std::string>> columns(12);
                for (const Delta& d : deltas) {
                    columns[0].push_back(d.idUser);
                    columns[1].push_back(d.name);
                    columns[2].push_back(d.avatar);
                    columns[3].push_back(d.country);
                    columns[4].push_back(std::to_string(d.score));
                    columns[5].push_back(std::to_string(d.scoreSeq));
                    columns[6].push_back(std::to_string(d.win));
                    columns[7].push_back(std::to_string(d.lose));
                    columns[8].push_back(std::to_string(d.fail));
                    columns[9].push_back(std::to_string(d.winSeq));
                    columns[10].push_back(d.sealedKey);
                    columns[11].push_back(std::to_string(d.postSeq));
                }
                std::vector<std::string> params;
                for (size_t c = 0; c < columns.size(); ++c)
                    params.push_back(ArrayLiteral(columns[c], c == 10));
                Run("upsert", params, PGRES_COMMAND_OK);
            }
            try {
                Exec("COMMIT");
            } catch (const PgError& e) {
                // Whether a commit that lost its connection happened is unknown; running
                // the batch again could count its wins twice.
                throw PgError(e.what(), false);
            }
        } catch (...) {
            if (Healthy()) PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

    std::optional<std::pair<std::string, std::string>> AnySealedKey() {
        Result r = Run("any key", {}, PGRES_TUPLES_OK, 1);
        if (PQntuples(r.get()) == 0) return std::nullopt;
        return std::pair{std::string(PQgetvalue(r.get(), 0, 0), PQgetlength(r.get(), 0, 0)),
                         std::string(PQgetvalue(r.get(), 0, 1), PQgetlength(r.get(), 0, 1))};
    }

private:
    PGconn* conn_;
};

// Elements are always quoted, so commas, braces and empty texts survive. Quotes matter for the
// name "Null" as well: unquoted, the server would read it as NULL, which the column forbids. The
// text a"b gives {"a\"b"}.
std::string PostgresScoreStore::ArrayLiteral(const std::vector<std::string>& items, bool bytes) {
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        if (bytes && items[i].empty()) {
            out += "NULL";
            continue;
        }
        // The hex form starts with a backslash, which the loop below doubles for the array syntax:
        // the single byte 01 becomes "\\x01" inside the literal.
        const std::string text = bytes ? "\\x" + ScoreSignature::ToHex(items[i]) : items[i];
        out += '"';
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

PostgresScoreStore::PostgresScoreStore(std::string conninfo, size_t readers, size_t writers)
    : conninfo_(std::move(conninfo)), writerCount_(writers) {
    // This temporary connection closes at the end of the statement, before the pools are made, so
    // pooled connections can prepare against existing tables.
    Connection(conninfo_, true);  // creates the tables when missing
    // The pools keep this lambda and its pointer to the store; conninfo_ is declared before them
    // and therefore outlives them.
    auto open = [this] { return std::make_unique<Connection>(conninfo_); };
    writers_ = std::make_unique<ConnectionPool<Connection>>(open, writers);
    readers_ = std::make_unique<ConnectionPool<Connection>>(open, readers);
}

PostgresScoreStore::~PostgresScoreStore() = default;

// Makes at most three attempts and returns after the first that commits. A failed COMMIT arrives
// with retry off, so it is passed on at once.
void PostgresScoreStore::Commit(const std::vector<std::string>& idUsers, const Settle& settle) {
    for (int attempt = 1;; ++attempt) {
        try {
            // A connection whose transaction failed is closed; the next try opens another.
            writers_->With([&](Connection& c) {
                c.Commit(idUsers, settle);
                return 0;
            });
            return;
        } catch (const PgError& e) {
            if (!e.retry || attempt == 3) throw;
        }
    }
}

// Reads are not repeated: a failed board query throws to the caller. statement must be one of the
// names prepared in Setup.
std::vector<ScoreStore::Row> PostgresScoreStore::Board(const char* statement,
                                                       const std::string* country, int limit) {
    return readers_->With([&](Connection& c) { return c.Board(statement, country, limit); });
}

std::optional<std::pair<std::string, std::string>> PostgresScoreStore::AnySealedKey() {
    return readers_->With([](Connection& c) { return c.AnySealedKey(); });
}

std::vector<ScoreStore::Row> PostgresScoreStore::World(int limit) {
    return Board("world", nullptr, limit);
}

std::vector<ScoreStore::Row> PostgresScoreStore::Country(const std::string& country, int limit) {
    return Board("country", &country, limit);
}

std::vector<ScoreStore::Row> PostgresScoreStore::Multiplayer(int limit) {
    return Board("multiplayer", nullptr, limit);
}

}  // namespace zarvel::score
