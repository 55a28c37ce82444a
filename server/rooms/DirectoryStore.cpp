#include "DirectoryStore.h"

#include <libpq-fe.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>

namespace zarvel::roomservice {

namespace {

// Made once by whichever instance comes first. The statements run as one transaction, and
// the lock is held until it commits: an instance starting at the same moment waits, then
// finds the tables made (a lock let go before the commit would let it make them again).
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(727021);
CREATE TABLE IF NOT EXISTS room_instances (
    id TEXT PRIMARY KEY,
    address TEXT NOT NULL,
    players INTEGER NOT NULL DEFAULT 0,
    rooms INTEGER NOT NULL DEFAULT 0,
    started_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    heartbeat_at TIMESTAMPTZ NOT NULL DEFAULT now(),
    expires_at TIMESTAMPTZ NOT NULL
);
CREATE TABLE IF NOT EXISTS room_directory (
    name TEXT PRIMARY KEY,
    instance TEXT NOT NULL REFERENCES room_instances (id) ON DELETE CASCADE,
    members SMALLINT NOT NULL,
    max_members SMALLINT NOT NULL,
    open BOOLEAN NOT NULL,
    created_ms BIGINT NOT NULL,
    claim BIGINT,
    claim_until TIMESTAMPTZ
);
CREATE INDEX IF NOT EXISTS room_directory_instance ON room_directory (instance);
CREATE INDEX IF NOT EXISTS room_directory_waiting ON room_directory (created_ms, name)
    WHERE open AND members < max_members;
CREATE SEQUENCE IF NOT EXISTS room_names;
)sql";

// Held by a quick match for its transaction: a search that finds no room and makes one is
// seen whole by the next search, on whichever instance.
constexpr const char* kQuickMatchLock = "SELECT pg_advisory_xact_lock(727022)";

constexpr const char* kWaitingRoom = R"sql(
SELECT r.name, r.instance = $1, i.address
FROM room_directory r JOIN room_instances i ON i.id = r.instance
WHERE i.expires_at > now() AND r.open AND r.members < r.max_members
  AND (r.claim IS NULL OR r.claim_until < now()) AND ($2 OR r.instance = $1)
ORDER BY r.created_ms, r.name LIMIT 1
FOR UPDATE OF r SKIP LOCKED
)sql";

constexpr const char* kNamedRoom = R"sql(
SELECT r.instance = $2, i.address, r.open,
       r.members < r.max_members AND (r.claim IS NULL OR r.claim_until < now())
FROM room_directory r JOIN room_instances i ON i.id = r.instance
WHERE r.name = $1 AND i.expires_at > now()
FOR UPDATE OF r
)sql";

constexpr const char* kSeatHere =
    "UPDATE room_directory SET members = members + 1, claim = NULL, claim_until = NULL "
    "WHERE name = $1";
constexpr const char* kHoldSeat =
    "UPDATE room_directory SET claim = $2, claim_until = now() + $3 * interval '1 millisecond' "
    "WHERE name = $1";

constexpr const char* kAddNamed =
    "INSERT INTO room_directory (name, instance, members, max_members, open, created_ms) "
    "VALUES ($1, $2, 1, $3, true, $4) ON CONFLICT (name) DO NOTHING RETURNING name";
constexpr const char* kAddNumbered =
    "INSERT INTO room_directory (name, instance, members, max_members, open, created_ms) "
    "VALUES ('Room-' || nextval('room_names'), $1, 1, $2, true, $3) "
    "ON CONFLICT (name) DO NOTHING RETURNING name";

// One statement's result, cleared when it goes.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        auto s = PQresultStatus(r_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Rows() const { return PQntuples(r_); }
    std::string Text(int row, int col) const { return PQgetvalue(r_, row, col); }
    bool Flag(int row, int col) const { return Text(row, col) == "t"; }
    long long Number(int row, int col) const { return std::stoll(Text(row, col)); }
    int Changed() const {
        const char* n = PQcmdTuples(r_);
        return n && *n ? std::atoi(n) : 0;
    }

private:
    PGresult* r_;
};

// Runs a statement with its parameters as text, bound, never spliced into the SQL.
template <size_t N>
std::unique_ptr<Result> Exec(PGconn* c, const char* sql, const std::array<std::string, N>& params) {
    std::array<const char*, N> values{};
    for (size_t i = 0; i < N; ++i) values[i] = params[i].c_str();
    auto r = std::make_unique<Result>(
        PQexecParams(c, sql, int(N), nullptr, N ? values.data() : nullptr, nullptr, nullptr, 0));
    if (!r->Ok()) spdlog::warn("room directory: {}", PQerrorMessage(c));
    return r;
}

// A fixed statement (or several) without parameters.
std::unique_ptr<Result> Exec(PGconn* c, const char* sql) {
    auto r = std::make_unique<Result>(PQexec(c, sql));
    if (!r->Ok()) spdlog::warn("room directory: {}", PQerrorMessage(c));
    return r;
}

std::string Bool(bool b) {
    return b ? "true" : "false";
}

// A ticket is 64 bits; the column is signed.
std::string TicketText(uint64_t ticket) {
    return std::to_string(static_cast<int64_t>(ticket));
}

// Ends a transaction that was not committed.
class Transaction {
public:
    explicit Transaction(PGconn* c) : c_(c) { ok_ = Exec(c_, "BEGIN")->Ok(); }
    ~Transaction() {
        if (ok_ && !done_) Exec(c_, "ROLLBACK");
    }
    bool ok() const { return ok_; }
    bool Commit() {
        done_ = true;
        return ok_ && Exec(c_, "COMMIT")->Ok();
    }

private:
    PGconn* c_;
    bool ok_ = false;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<DirectoryStore> DirectoryStore::Open(const std::string& url, std::string& error) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        error = "cannot reach the room directory at " + Redacted(url) + ": " + PQerrorMessage(conn);
        PQfinish(conn);
        return nullptr;
    }
    std::unique_ptr<DirectoryStore> store(new DirectoryStore(conn));
    // Notices of tables already there are no news.
    Exec(conn, "SET client_min_messages = warning");
    if (!Exec(conn, kSchema)->Ok()) {
        error = "cannot make the room directory's tables: " + std::string(PQerrorMessage(conn));
        return nullptr;
    }
    return store;
}

DirectoryStore::~DirectoryStore() {
    PQfinish(conn_);
}

std::string DirectoryStore::Redacted(const std::string& url) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &message);
    if (!options) {
        PQfreemem(message);
        return "(a connection string that does not parse)";
    }
    std::string shown;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        std::string key = o->keyword;
        if (!o->val || key == "password") continue;
        if (key != "host" && key != "hostaddr" && key != "port" && key != "dbname" && key != "user")
            continue;
        if (!shown.empty()) shown += ' ';
        shown += key + "=" + o->val;
    }
    PQconninfoFree(options);
    return shown.empty() ? "(the default database)" : shown;
}

bool DirectoryStore::Healthy() {
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    PQreset(conn_);
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    spdlog::warn("room directory unreachable: {}", PQerrorMessage(conn_));
    return false;
}

DirectoryStore::Beaten DirectoryStore::Beat(const std::string& instance, const std::string& address,
                                            size_t players, size_t rooms, int expiryMs) {
    if (!Healthy()) return Beaten::Failed;
    // xmax is 0 on a row this statement inserted, not on one it updated.
    auto r = Exec<5>(conn_,
                     "INSERT INTO room_instances (id, address, players, rooms, heartbeat_at, "
                     "expires_at) VALUES ($1, $2, $3, $4, now(), now() + $5 * interval "
                     "'1 millisecond') ON CONFLICT (id) DO UPDATE SET address = "
                     "excluded.address, players = excluded.players, rooms = excluded.rooms, "
                     "heartbeat_at = excluded.heartbeat_at, expires_at = excluded.expires_at "
                     "RETURNING xmax = 0",
                     {instance, address, std::to_string(players), std::to_string(rooms),
                      std::to_string(expiryMs)});
    if (!r->Ok() || r->Rows() != 1) return Beaten::Failed;
    return r->Flag(0, 0) ? Beaten::Registered : Beaten::Renewed;
}

void DirectoryStore::RestoreRoom(const std::string& instance, const std::string& name,
                                 size_t members, uint8_t maxMembers, bool open, int64_t createdMs) {
    if (!Healthy()) return;
    Exec<6>(conn_,
            "INSERT INTO room_directory (name, instance, members, max_members, open, created_ms) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (name) DO NOTHING",
            {name, instance, std::to_string(members), std::to_string(maxMembers), Bool(open),
             std::to_string(createdMs)});
}

int DirectoryStore::SweepExpired() {
    if (!Healthy()) return 0;
    auto r = Exec(conn_, "DELETE FROM room_instances WHERE expires_at < now()");
    return r->Ok() ? r->Changed() : 0;
}

bool DirectoryStore::Leave(const std::string& instance) {
    if (!Healthy()) return false;
    return Exec<1>(conn_, "DELETE FROM room_instances WHERE id = $1", {instance})->Ok();
}

std::optional<std::string> DirectoryStore::AddRoom(const std::string& instance,
                                                   const std::string& name, uint8_t maxMembers,
                                                   int64_t createdMs, bool& failed) {
    failed = false;
    if (!Healthy()) {
        failed = true;
        return std::nullopt;
    }
    const std::string max = std::to_string(maxMembers), created = std::to_string(createdMs);
    if (!name.empty()) {
        auto r = Exec<4>(conn_, kAddNamed, {name, instance, max, created});
        if (!r->Ok()) failed = true;
        if (!r->Ok() || r->Rows() == 0) return std::nullopt;
        return r->Text(0, 0);
    }
    // A number a player already took as a room name is passed over.
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto r = Exec<3>(conn_, kAddNumbered, {instance, max, created});
        if (!r->Ok()) {
            failed = true;
            return std::nullopt;
        }
        if (r->Rows() > 0) return r->Text(0, 0);
    }
    failed = true;
    return std::nullopt;
}

std::optional<DirectoryStore::Seat> DirectoryStore::TakeWaiting(const std::string& instance,
                                                                bool anywhere, uint64_t ticket,
                                                                int holdMs, bool orCreate,
                                                                int64_t createdMs) {
    Seat failed;
    failed.refusal = "The room directory cannot be reached";
    if (!Healthy()) return failed;
    Transaction tx(conn_);
    if (!tx.ok()) return failed;
    if (orCreate && !Exec(conn_, kQuickMatchLock)->Ok()) return failed;
    auto found = Exec<2>(conn_, kWaitingRoom, {instance, Bool(anywhere)});
    if (!found->Ok()) return failed;
    Seat seat;
    if (found->Rows() == 0) {
        if (!orCreate) return tx.Commit() ? std::nullopt : std::optional<Seat>(failed);
        auto made =
            Exec<3>(conn_, kAddNumbered, {instance, std::to_string(2), std::to_string(createdMs)});
        if (!made->Ok() || made->Rows() == 0) return failed;
        seat.name = made->Text(0, 0);
        seat.created = true;
    } else {
        seat.name = found->Text(0, 0);
        seat.here = found->Flag(0, 1);
        seat.address = found->Text(0, 2);
        bool ok = seat.here ? Exec<1>(conn_, kSeatHere, {seat.name})->Ok()
                            : Exec<3>(conn_, kHoldSeat,
                                      {seat.name, TicketText(ticket), std::to_string(holdMs)})
                                  ->Ok();
        if (!ok) return failed;
    }
    if (!tx.Commit()) return failed;
    return seat;
}

DirectoryStore::Seat DirectoryStore::TakeByName(const std::string& instance,
                                                const std::string& name, bool anywhere,
                                                uint64_t ticket, int holdMs) {
    Seat seat;
    seat.name = name;
    seat.refusal = "The room directory cannot be reached";
    if (!Healthy()) return seat;
    Transaction tx(conn_);
    if (!tx.ok()) return seat;
    auto found = Exec<2>(conn_, kNamedRoom, {name, instance});
    if (!found->Ok()) return seat;
    if (found->Rows() == 0) {
        seat.refusal = "No room of that name";
        return seat;
    }
    seat.here = found->Flag(0, 0);
    seat.address = found->Text(0, 1);
    if (!found->Flag(0, 2)) {
        seat.refusal = "The room is closed";
        return seat;
    }
    if (!found->Flag(0, 3)) {
        seat.refusal = "The room is full";
        return seat;
    }
    if (!seat.here && !anywhere) {
        seat.refusal = "The room is on another server of the service: please update the game";
        return seat;
    }
    bool ok =
        seat.here
            ? Exec<1>(conn_, kSeatHere, {name})->Ok()
            : Exec<3>(conn_, kHoldSeat, {name, TicketText(ticket), std::to_string(holdMs)})->Ok();
    if (!ok || !tx.Commit()) return seat;
    seat.refusal = nullptr;
    return seat;
}

bool DirectoryStore::TakeHeld(const std::string& instance, const std::string& name,
                              uint64_t ticket) {
    if (!Healthy()) return false;
    auto r = Exec<3>(conn_,
                     "UPDATE room_directory SET members = members + 1, claim = NULL, "
                     "claim_until = NULL WHERE name = $1 AND instance = $2 AND claim = $3 AND "
                     "open AND members < max_members RETURNING name",
                     {name, instance, TicketText(ticket)});
    return r->Ok() && r->Rows() == 1;
}

void DirectoryStore::UpdateRoom(const std::string& instance, const std::string& name,
                                size_t members, bool open) {
    if (!Healthy()) return;
    Exec<4>(conn_,
            "UPDATE room_directory SET "
            "claim = CASE WHEN members <> $3 THEN NULL ELSE claim END, "
            "claim_until = CASE WHEN members <> $3 THEN NULL ELSE claim_until END, "
            "members = $3, open = $4 WHERE name = $1 AND instance = $2",
            {name, instance, std::to_string(members), Bool(open)});
}

void DirectoryStore::RemoveRoom(const std::string& instance, const std::string& name) {
    if (!Healthy()) return;
    Exec<2>(conn_, "DELETE FROM room_directory WHERE name = $1 AND instance = $2",
            {name, instance});
}

void DirectoryStore::DropMissingRooms(const std::string& instance,
                                      const std::vector<std::string>& names, int64_t olderThanMs) {
    if (!Healthy()) return;
    auto held =
        Exec<2>(conn_, "SELECT name FROM room_directory WHERE instance = $1 AND created_ms < $2",
                {instance, std::to_string(olderThanMs)});
    if (!held->Ok()) return;
    for (int i = 0; i < held->Rows(); ++i) {
        std::string name = held->Text(i, 0);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            spdlog::info("room directory: room {} is gone from this instance", name);
            RemoveRoom(instance, name);
        }
    }
}

std::vector<DirectoryStore::ListedRoom> DirectoryStore::ListOthers(const std::string& instance,
                                                                   size_t limit) {
    std::vector<ListedRoom> rooms;
    if (!Healthy()) return rooms;
    auto r = Exec<2>(conn_,
                     "SELECT r.name, r.members, r.max_members, r.created_ms "
                     "FROM room_directory r JOIN room_instances i ON i.id = r.instance "
                     "WHERE r.instance <> $1 AND i.expires_at > now() AND r.open "
                     "AND r.members < r.max_members "
                     "AND (r.claim IS NULL OR r.claim_until < now()) "
                     "ORDER BY r.created_ms, r.name LIMIT $2",
                     {instance, std::to_string(limit)});
    if (!r->Ok()) return rooms;
    for (int i = 0; i < r->Rows(); ++i)
        rooms.push_back({r->Text(i, 0), static_cast<uint8_t>(r->Number(i, 1)),
                         static_cast<uint8_t>(r->Number(i, 2)), r->Number(i, 3)});
    return rooms;
}

}  // namespace zarvel::roomservice
