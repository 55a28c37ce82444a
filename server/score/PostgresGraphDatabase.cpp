#include "PostgresGraphDatabase.h"

#include <libpq-fe.h>

#include <cstring>
#include <stdexcept>

namespace zarvel::score {
namespace {

constexpr Oid kInt8 = 20;
// SQLSTATE codes for a detected deadlock and a serialisation failure, both of which roll the
// transaction back and may succeed when it is run again.
constexpr const char* kRetryStates[] = {"40P01", "40001"};

struct PgError : std::runtime_error {
    PgError(const std::string& what, bool canRetry) : std::runtime_error(what), retry(canRetry) {}
    bool retry;
};

}  // namespace

class PostgresGraphDatabase::Connection : public GraphDatabase::Session {
public:
    explicit Connection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw std::runtime_error("cannot connect to PostgreSQL: " + message);
        }
        // A constructor that throws does not run the destructor, so the connection has to be
        // closed here.
        try {
            Query("SET client_min_messages = warning", {});
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }
    ~Connection() override { PQfinish(conn_); }

    Rows Query(std::string_view sql, const Params& params) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        std::vector<Oid> types;
        for (const Param& p : params) {
            if (const auto* text = std::get_if<std::string>(&p)) {
                texts.push_back(*text);
                // Type 0 lets the server infer the type from the statement, while integers are
                // declared as bigint.
                types.push_back(0);
            } else {
                texts.push_back(std::to_string(std::get<int64_t>(p)));
                types.push_back(kInt8);
            }
        }
        std::vector<const char*> values;
        // Pointers are taken only once texts is complete, so that no string moves afterwards.
        for (const auto& t : texts) values.push_back(t.c_str());
        const std::string text(sql);
        PGresult* r = PQexecParams(conn_, text.c_str(), int(values.size()), types.data(),
                                   values.data(), nullptr, nullptr, 0);
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // state points into r, so it must be compared before PQclear; the error message
            // belongs to the connection and can be read after it.
            const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            bool retry = PQstatus(conn_) != CONNECTION_OK;
            for (const char* s : kRetryStates)
                retry = retry || (state && std::strcmp(state, s) == 0);
            PQclear(r);
            throw PgError(std::string("PostgreSQL: ") + PQerrorMessage(conn_), retry);
        }
        // A NULL column comes back as an empty string, because libpq gives it an empty value of
        // length 0.
        Rows rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < PQnfields(r); ++c)
                row.emplace_back(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c)));
        }
        PQclear(r);
        return rows;
    }

private:
    PGconn* conn_;
};

PostgresGraphDatabase::PostgresGraphDatabase(std::string conninfo, size_t connections)
    : conninfo_(std::move(conninfo)) {
    {
        // Instances starting together take turns at creating the tables.
        Connection setup(conninfo_);
        // The lock belongs to the session, so if a schema statement throws, closing the setup
        // connection releases it.
        setup.Query("SELECT pg_advisory_lock(727012)", {});
        for (std::string_view statement : Schema()) setup.Query(statement, {});
        setup.Query("SELECT pg_advisory_unlock(727012)", {});
    }
    pool_ = std::make_unique<ConnectionPool<Connection>>(
        [this] { return std::make_unique<Connection>(conninfo_); }, connections);
}

PostgresGraphDatabase::~PostgresGraphDatabase() = default;

GraphDatabase::Rows PostgresGraphDatabase::Query(std::string_view sql, const Params& params) {
    return pool_->With([&](Connection& c) { return c.Query(sql, params); });
}

// work can run up to three times, so whatever it changes outside the database must bear repeating.
// Its statements must go through the Session it receives; calling Query on the database object
// would borrow from the pool and not join this transaction.
void PostgresGraphDatabase::Transaction(const std::function<void(Session&)>& work) {
    for (int attempt = 1;; ++attempt) {
        try {
            // A connection whose transaction threw is closed by the pool, not reused.
            pool_->With([&](Connection& c) {
                c.Query("BEGIN", {});
                work(c);
                try {
                    c.Query("COMMIT", {});
                } catch (const PgError& e) {
                    // A commit that lost its connection may have happened: not run twice.
                    throw PgError(e.what(), false);
                }
                return 0;
            });
            return;
        } catch (const PgError& e) {
            // Errors other than PgError, such as one thrown by work itself, are not caught here
            // and end the call at once.
            if (!e.retry || attempt == 3) throw;
        }
    }
}

}  // namespace zarvel::score
