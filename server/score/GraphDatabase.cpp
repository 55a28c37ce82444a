#include "GraphDatabase.h"

#include <stdexcept>

#include "PostgresGraphDatabase.h"
#include "SqliteGraphDatabase.h"

namespace zarvel::score {

const std::vector<std::string_view>& GraphDatabase::Schema() {
    // Secrets appear only as hashes: tokens and device codes by SHA-256, passwords by
    // PBKDF2 with their salt and iteration count. Times are Unix seconds, poll times
    // milliseconds.
    static const std::vector<std::string_view> statements = {
        "CREATE TABLE IF NOT EXISTS graph_accounts (id TEXT PRIMARY KEY, name TEXT NOT NULL "
        "UNIQUE, salt TEXT NOT NULL, hash TEXT NOT NULL, iterations BIGINT NOT NULL, created "
        "BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS graph_friends (account TEXT NOT NULL, friend TEXT NOT "
        "NULL, PRIMARY KEY (account, friend))",
        "CREATE TABLE IF NOT EXISTS graph_scores (account TEXT PRIMARY KEY, score BIGINT NOT "
        "NULL, updated BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS graph_device_codes (code_hash TEXT PRIMARY KEY, user_code "
        "TEXT NOT NULL UNIQUE, expires BIGINT NOT NULL, last_poll BIGINT NOT NULL, account "
        "TEXT NOT NULL, spent BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS graph_tokens (token_hash TEXT PRIMARY KEY, account TEXT "
        "NOT NULL, expires BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS graph_tokens_expiry ON graph_tokens (expires)",
        "CREATE TABLE IF NOT EXISTS graph_requests (id TEXT PRIMARY KEY, sender TEXT NOT "
        "NULL, message TEXT NOT NULL, title TEXT NOT NULL, max_recipients BIGINT NOT NULL, "
        "recipients BIGINT NOT NULL, created BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS graph_request_recipients (request TEXT NOT NULL, account "
        "TEXT NOT NULL, seq BIGINT NOT NULL, PRIMARY KEY (request, account))",
        "CREATE TABLE IF NOT EXISTS graph_feed (id TEXT PRIMARY KEY, account TEXT NOT NULL, "
        "link TEXT NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL, picture TEXT NOT "
        "NULL, created BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS graph_feed_by_account ON graph_feed (account, created)",
        "CREATE INDEX IF NOT EXISTS graph_feed_by_time ON graph_feed (created)",
        "CREATE TABLE IF NOT EXISTS graph_activations (day TEXT PRIMARY KEY, count BIGINT NOT "
        "NULL)",
        // Failed sign-ins by the name typed, whether an account has it or not (times in
        // milliseconds).
        "CREATE TABLE IF NOT EXISTS graph_login_failures (name TEXT PRIMARY KEY, failures "
        "BIGINT NOT NULL, blocked_until BIGINT NOT NULL, last BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS graph_login_failures_last ON graph_login_failures (last)",
        // Facts about the database every instance must agree on, such as which sealing
        // key its device keys are sealed with (by fingerprint).
        "CREATE TABLE IF NOT EXISTS service_settings (name TEXT PRIMARY KEY, value TEXT NOT "
        "NULL)",
    };
    return statements;
}

std::unique_ptr<GraphDatabase> GraphDatabase::Open(const std::string& url, size_t connections) {
    if (url.starts_with("sqlite:")) return std::make_unique<SqliteGraphDatabase>(url.substr(7), connections);
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return std::make_unique<PostgresGraphDatabase>(url, connections);
    throw std::runtime_error("--db must be sqlite:PATH or postgresql://...");
}

}  // namespace zarvel::score
