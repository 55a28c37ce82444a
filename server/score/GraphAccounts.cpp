#include "GraphAccounts.h"

#include "GraphSecrets.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace zarvel::score {

GraphAccounts::GraphAccounts(GraphDatabase& db, int64_t iterations, int64_t tokenLifetime,
                             std::chrono::milliseconds tokenCache)
    : db_(db), iterations_(iterations), tokenLifetime_(tokenLifetime), tokens_(tokenCache) {}

std::variant<GraphAccounts::Account, GraphAccounts::Refusal> GraphAccounts::SignIn(
    const std::string& name, const std::string& password) {
    using namespace std::chrono;
    return SignIn(name, password,
                  duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::variant<GraphAccounts::Account, GraphAccounts::Refusal> GraphAccounts::SignIn(
    const std::string& name, const std::string& password, int64_t nowMs) {
    const auto held =
        db_.Query("SELECT blocked_until FROM graph_login_failures WHERE name = $1", {name});
    if (!held.empty() && std::stoll(held[0][0]) > nowMs) return Refusal::HeldBack;
    // A name taken between the look-up and the insert is checked as a known one on the
    // next try; an id that is taken already is drawn again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto found = db_.Query(
            "SELECT id, salt, hash, iterations FROM graph_accounts WHERE name = $1", {name});
        if (!found.empty()) {
            const auto& row = found[0];
            const std::string hash = GraphSecrets::Pbkdf2Hex(password, row[1], std::stoll(row[3]));
            if (!GraphSecrets::SameBytes(hash, row[2])) {
                CountFailure(name, nowMs);
                return Refusal::WrongPassword;
            }
            if (!held.empty())
                db_.Query("DELETE FROM graph_login_failures WHERE name = $1", {name});
            return Account{row[0], name};
        }
        if (password.size() < kMinPassword) {
            // As long as checking a password, so that the time does not tell either.
            GraphSecrets::Pbkdf2Hex(password, std::string(32, '0'), iterations_);
            CountFailure(name, nowMs);
            return Refusal::ShortPassword;
        }
        const std::string salt = GraphSecrets::Hex(GraphSecrets::RandomBytes(16));
        const std::string hash = GraphSecrets::Pbkdf2Hex(password, salt, iterations_);
        const std::string id = GraphSecrets::RandomId();
        const auto made = db_.Query(
            "INSERT INTO graph_accounts (id, name, salt, hash, iterations, created) VALUES ($1, "
            "$2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING id",
            {id, name, salt, hash, iterations_, int64_t(time(nullptr))});
        if (!made.empty()) return Account{id, name};
    }
    throw std::runtime_error("no account made");
}

void GraphAccounts::CountFailure(const std::string& name, int64_t nowMs) {
    db_.Transaction([&](GraphDatabase::Session& s) {
        s.Query("DELETE FROM graph_login_failures WHERE last < $1 AND blocked_until < $2",
                {nowMs - kForgetMs, nowMs});
        const auto rows = s.Query(
            "INSERT INTO graph_login_failures (name, failures, blocked_until, last) VALUES ($1, "
            "1, 0, $2) ON CONFLICT (name) DO UPDATE SET failures = "
            "graph_login_failures.failures + 1, last = $2 RETURNING failures",
            {name, nowMs});
        const int64_t over = std::stoll(rows.at(0).at(0)) - kFreeFailures;
        if (over <= 0) return;
        const int64_t hold = over > 20 ? kMaxHoldMs : std::min(kMaxHoldMs, kFirstHoldMs << (over - 1));
        s.Query("UPDATE graph_login_failures SET blocked_until = $2 WHERE name = $1",
                {name, nowMs + hold});
    });
}

std::optional<GraphAccounts::Account> GraphAccounts::Find(const std::string& id) {
    const auto rows = db_.Query("SELECT name FROM graph_accounts WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    return Account{id, rows[0][0]};
}

GraphAccounts::Caller GraphAccounts::Authenticate(std::string_view token, int64_t now) {
    if (token.empty() || token.size() > 128) return {};
    const std::string hash = GraphSecrets::Sha256Hex(token);
    if (const auto held = tokens_.Find(hash)) {
        if (held->expires <= now) return {TokenState::Expired, {}};
        return {TokenState::Good, {held->account, held->name}};
    }
    const auto rows = db_.Query(
        "SELECT t.account, t.expires, a.name FROM graph_tokens t JOIN graph_accounts a ON a.id "
        "= t.account WHERE t.token_hash = $1",
        {hash});
    if (rows.empty()) return {};
    const int64_t expires = std::stoll(rows[0][1]);
    if (expires <= now) return {TokenState::Expired, {}};
    tokens_.Keep(hash, {rows[0][0], rows[0][2], expires});
    return {TokenState::Good, {rows[0][0], rows[0][2]}};
}

void GraphAccounts::RevokeToken(std::string_view token) {
    const std::string hash = GraphSecrets::Sha256Hex(token);
    tokens_.Forget(hash);
    db_.Query("DELETE FROM graph_tokens WHERE token_hash = $1", {hash});
}

std::string GraphAccounts::IssueToken(GraphDatabase::Session& session, const std::string& account,
                                      int64_t now) {
    // Tokens a day past their expiry are forgotten; until then they are told apart from
    // unknown ones.
    session.Query("DELETE FROM graph_tokens WHERE expires < $1", {now - 86400});
    const std::string token = GraphSecrets::RandomSecret();
    session.Query("INSERT INTO graph_tokens (token_hash, account, expires) VALUES ($1, $2, $3)",
                  {GraphSecrets::Sha256Hex(token), account, now + tokenLifetime_});
    return token;
}

std::string GraphAccounts::FirstName(std::string_view name) {
    // Without a space find gives npos, and substr then takes the whole name.
    return std::string(name.substr(0, name.find(' ')));
}

}  // namespace zarvel::score
