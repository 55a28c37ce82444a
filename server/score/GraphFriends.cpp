#include "GraphFriends.h"

#include <stdexcept>

#include "GraphSecrets.h"

namespace zarvel::score {

void GraphFriends::MakeFriends(GraphDatabase::Session& s, const std::string& a,
                               const std::string& b) {
    // Both rows go through the caller's session, so a rollback takes both. A pair that exists
    // already is left as it is.
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}})
        s.Query(
            "INSERT INTO graph_friends (account, friend) VALUES ($1, $2) ON CONFLICT DO NOTHING",
            {x, y});
}

bool GraphFriends::MayRead(const std::string& caller, const std::string& id) {
    // The caller's own id needs no query. An id that no account has is simply not a friend and
    // gives false.
    return caller == id ||
           !db_.Query("SELECT 1 FROM graph_friends WHERE account = $1 AND friend = $2",
                      {caller, id})
                .empty();
}

std::optional<GraphFriends::ScoreRow> GraphFriends::Score(const std::string& id) {
    const auto rows = db_.Query(
        "SELECT a.id, a.name, s.score FROM graph_scores s JOIN graph_accounts a ON a.id = "
        "s.account WHERE s.account = $1",
        {id});
    // Empty for an unknown account as well as for one that has stored no score.
    if (rows.empty()) return std::nullopt;
    return ScoreRow{rows[0][0], rows[0][1], std::stoll(rows[0][2])};
}

void GraphFriends::SetScore(const std::string& id, int64_t score, int64_t nowMs) {
    // The last score sent wins, even a lower one. The time changes with each store, so sending an
    // equal score again moves the account behind others tied with it.
    db_.Query(
        "INSERT INTO graph_scores (account, score, updated) VALUES ($1, $2, $3) ON CONFLICT "
        "(account) DO UPDATE SET score = excluded.score, updated = excluded.updated",
        {id, score, nowMs});
}

std::vector<GraphFriends::ScoreRow> GraphFriends::AppScores(const std::string& caller, int limit) {
    // The id as last sort key keeps the order fixed when score and time are both equal.
    const auto rows = db_.Query(
        "SELECT a.id, a.name, s.score FROM graph_scores s JOIN graph_accounts a ON a.id = "
        "s.account WHERE s.account = $1 OR s.account IN (SELECT friend FROM graph_friends "
        "WHERE account = $1) ORDER BY s.score DESC, s.updated, a.id LIMIT $2",
        {caller, int64_t(limit)});
    std::vector<ScoreRow> out;
    for (const auto& r : rows) out.push_back({r[0], r[1], std::stoll(r[2])});
    return out;
}

std::string GraphFriends::AddPost(const std::string& account, const Post& post, int64_t nowMs) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string id = GraphSecrets::RandomId();
        // Posts are shown newest first: a post made in the same millisecond as the last one
        // is stamped a millisecond after it, so the order is the order they were made in.
        if (!db_.Query("INSERT INTO graph_feed (id, account, link, name, description, picture, "
                       "created) SELECT $1, $2, $3, $4, $5, $6, CASE WHEN last.t >= $7 THEN "
                       "last.t + 1 ELSE $7 END FROM (SELECT COALESCE(MAX(created), 0) AS t "
                       "FROM graph_feed) last WHERE true ON CONFLICT DO NOTHING RETURNING id",
                       {id, account, post.link, post.name, post.description, post.picture, nowMs})
                 .empty())
            return id;
    }
    throw std::runtime_error("no post id");
}

std::vector<GraphFriends::Post> GraphFriends::Feed(const std::string& caller) {
    const auto rows = db_.Query(
        "SELECT p.id, a.id, a.name, p.link, p.name, p.description, p.picture FROM graph_feed p "
        "JOIN graph_accounts a ON a.id = p.account WHERE p.account = $1 OR p.account IN "
        "(SELECT friend FROM graph_friends WHERE account = $1) ORDER BY p.created DESC, p.id "
        "LIMIT $2",
        {caller, int64_t(kFeedLimit)});
    std::vector<Post> out;
    // Filled by position: the columns of the SELECT must stay in the order of Post's fields.
    for (const auto& r : rows) out.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
    return out;
}

}  // namespace zarvel::score
