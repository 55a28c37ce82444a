/*
 * Keeps each login attempt as one row of graph_device_codes and moves it from unconfirmed to
 * confirmed to spent. Start inserts the row, Approve writes the account into it, and PollToken
 * trades it for a token and marks it spent. An empty account column means that nobody has
 * confirmed the code yet. The object holds no state of its own between calls, so the order of
 * steps is enforced by the conditions in the SQL statements. Times are in seconds, except
 * last_poll and the nowMs argument, which are in milliseconds.
 */
#include "DeviceFlow.h"

#include <stdexcept>

#include "GraphSecrets.h"

namespace zarvel::score {

DeviceFlow::DeviceFlow(GraphDatabase& db, GraphAccounts& accounts, int64_t lifetime)
    : db_(db), accounts_(accounts), lifetime_(lifetime) {}

DeviceFlow::Codes DeviceFlow::Start(int64_t now) {
    // Codes an hour past their expiry free their user codes.
    db_.Query("DELETE FROM graph_device_codes WHERE expires < $1", {now - 3600});
    for (int attempt = 0; attempt < 8; ++attempt) {
        Codes codes{GraphSecrets::RandomSecret(), GraphSecrets::RandomUserCode()};
        const auto made = db_.Query(
            "INSERT INTO graph_device_codes (code_hash, user_code, expires, last_poll, account, "
            "spent) VALUES ($1, $2, $3, 0, '', 0) ON CONFLICT DO NOTHING RETURNING user_code",
            {GraphSecrets::Sha256Hex(codes.deviceCode), codes.userCode, now + lifetime_});
        // No returned row means the new codes clashed with a stored row, so the next attempt draws
        // a fresh pair. Eight clashes in a row end in the exception.
        if (!made.empty()) return codes;
    }
    throw std::runtime_error("no free user code");
}

DeviceFlow::Approval DeviceFlow::Check(const std::string& userCode, int64_t now) {
    const auto rows = db_.Query(
        "SELECT expires, spent, account FROM graph_device_codes WHERE user_code = $1", {userCode});
    if (rows.empty()) return Approval::UnknownCode;
    // Expired, spent and already confirmed codes all give the same answer. A code whose expiry
    // equals now is expired, matching "expires > $3" in Approve.
    if (std::stoll(rows[0][0]) <= now || rows[0][1] != "0" || !rows[0][2].empty())
        return Approval::ExpiredCode;
    return Approval::Approved;
}

// The account must not be empty, because an empty one would leave the row looking unconfirmed.
DeviceFlow::Approval DeviceFlow::Approve(const std::string& userCode, const std::string& account,
                                         int64_t now) {
    // A code is confirmed once: a second confirmation cannot hand the game to another
    // account.
    const auto done = db_.Query(
        "UPDATE graph_device_codes SET account = $2 WHERE user_code = $1 AND expires > $3 AND "
        "spent = 0 AND account = '' RETURNING user_code",
        {userCode, account, now});
    // The update itself decides; Check runs afterwards only to tell an unknown code from one that
    // can no longer be confirmed.
    return done.empty() ? Check(userCode, now) : Approval::Approved;
}

DeviceFlow::PollResult DeviceFlow::PollToken(const std::string& deviceCode, int64_t nowMs) {
    PollResult result;
    if (deviceCode.empty() || deviceCode.size() > 128) return result;
    const int64_t now = nowMs / 1000;
    db_.Transaction([&](GraphDatabase::Session& s) {
        const std::string hash = GraphSecrets::Sha256Hex(deviceCode);
        const auto rows = s.Query(
            "SELECT expires, last_poll, account, spent FROM graph_device_codes WHERE code_hash = "
            "$1",
            {hash});
        // Unknown and spent codes both leave the result at Invalid, so the game cannot tell them
        // apart.
        if (rows.empty() || rows[0][3] != "0") return;
        if (std::stoll(rows[0][0]) <= now) {
            result.state = Poll::Expired;
            return;
        }
        // Stamped before the interval test, so a poll that comes too early also restarts the wait.
        // The test needs a gap of 1000 - 100 = 900 ms from the old value in rows: after polls at
        // 10000 and 10850, one at 11700 is again 850 ms apart and told to slow down. The first
        // poll passes because last_poll starts at 0.
        s.Query("UPDATE graph_device_codes SET last_poll = $2 WHERE code_hash = $1", {hash, nowMs});
        if (nowMs - std::stoll(rows[0][1]) < kInterval * 1000 - kPollSlackMs) {
            result.state = Poll::SlowDown;
            return;
        }
        if (rows[0][2].empty()) {
            result.state = Poll::Pending;
            return;
        }
        // Conditional, so that of two polls at once only one spends the code.
        if (s.Query("UPDATE graph_device_codes SET spent = 1 WHERE code_hash = $1 AND spent = 0 "
                    "RETURNING code_hash",
                    {hash})
                .empty())
            return;
        // IssueToken gets the same session, so the token is issued in the transaction that spends
        // the code.
        result = {Poll::Granted, accounts_.IssueToken(s, rows[0][2], now), rows[0][2]};
    });
    return result;
}

}  // namespace zarvel::score
