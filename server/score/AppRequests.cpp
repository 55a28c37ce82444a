#include "AppRequests.h"

#include <stdexcept>

#include "GraphFriends.h"
#include "GraphSecrets.h"

namespace zarvel::score {

std::string AppRequests::Create(const Request& r, int64_t now) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string id = GraphSecrets::RandomId();
        // An id already taken makes the insert return no row instead of failing, and the loop
        // draws another, three at most.
        if (!db_.Query("INSERT INTO graph_requests (id, sender, message, title, max_recipients, "
                       "recipients, created) VALUES ($1, $2, $3, $4, $5, 0, $6) ON CONFLICT DO "
                       "NOTHING RETURNING id",
                       {id, r.sender, r.message, r.title, r.maxRecipients, now})
                 .empty())
            return id;
    }
    throw std::runtime_error("no request id");
}

std::optional<AppRequests::Request> AppRequests::Find(const std::string& id) {
    const auto rows = db_.Query(
        "SELECT sender, message, title, max_recipients FROM graph_requests WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    return Request{id, rows[0][0], rows[0][1], rows[0][2], std::stoll(rows[0][3])};
}

AppRequests::Acceptance AppRequests::Accept(const std::string& id, const std::string& account) {
    Acceptance result = Acceptance::Unknown;
    db_.Transaction([&](GraphDatabase::Session& s) {
        // The first statement locks the request's row (PostgreSQL; SQLite's transaction
        // already holds the write lock), so that two friends at once cannot both take
        // the last place.
        const auto rows = s.Query(
            "UPDATE graph_requests SET recipients = recipients WHERE id = $1 RETURNING sender, "
            "max_recipients, recipients",
            {id});
        if (rows.empty()) return;
        if (rows[0][0] == account) {
            result = Acceptance::Sender;
            return;
        }
        const int64_t count = std::stoll(rows[0][2]);
        if (!s.Query("SELECT 1 FROM graph_request_recipients WHERE request = $1 AND account = $2",
                     {id, account})
                 .empty()) {
            result = Acceptance::AlreadyIn;
            return;
        }
        // A full invitation makes no friends: its cap is the sender's say over how many
        // people may befriend them through its link.
        if (count >= std::stoll(rows[0][1])) {
            result = Acceptance::Full;
            return;
        }
        GraphFriends::MakeFriends(s, rows[0][0], account);
        s.Query("INSERT INTO graph_request_recipients (request, account, seq) VALUES ($1, $2, $3)",
                {id, account, count});
        s.Query("UPDATE graph_requests SET recipients = recipients + 1 WHERE id = $1", {id});
        result = Acceptance::Added;
    });
    return result;
}

std::vector<std::string> AppRequests::Recipients(const std::string& id) {
    std::vector<std::string> out;
    for (const auto& r : db_.Query(
             "SELECT account FROM graph_request_recipients WHERE request = $1 ORDER BY seq", {id}))
        out.push_back(r[0]);
    return out;
}

}  // namespace zarvel::score
