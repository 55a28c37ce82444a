#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "GraphDatabase.h"
#include "TokenCache.h"

namespace zarvel::score {

// The friends service's accounts: a full name and a password kept as a salted
// PBKDF2-HMAC-SHA256 hash, and the access tokens, kept as SHA-256. Failed sign-ins are
// counted by the name typed, in the database that every instance shares: past a few,
// each one holds the name back for twice as long as the one before, whichever
// addresses the guesses come from. A name without an account is counted and held back
// the same way, and a refused password reads the same whether the name has an account
// or not.
class GraphAccounts {
public:
    struct Account {
        std::string id;
        std::string name;
    };
    // WrongPassword: the name's password is another. ShortPassword: no account has the
    // name and the password is too short for a new one. HeldBack: too many failures for
    // the name lately; nothing was checked.
    enum class Refusal { WrongPassword, ShortPassword, HeldBack };
    enum class TokenState { Good, Unknown, Expired };
    struct Caller {
        TokenState state = TokenState::Unknown;
        Account account;
    };

    static constexpr size_t kMinPassword = 8;
    static constexpr size_t kMaxPassword = 256;
    // Failures of a name that cost nothing; each later one holds the name back for 2, 4,
    // 8, ... seconds, at most kMaxHoldMs.
    static constexpr int64_t kFreeFailures = 5;
    static constexpr int64_t kFirstHoldMs = 2000;
    static constexpr int64_t kMaxHoldMs = 15 * 60 * 1000;
    // A name's count is forgotten a day after its last failure.
    static constexpr int64_t kForgetMs = 86400 * 1000;

    // Token holders are kept for tokenCache after each read (0: every check reads the
    // database); a token revoked on another instance works here for that long at most.
    GraphAccounts(GraphDatabase& db, int64_t iterations, int64_t tokenLifetime,
                  std::chrono::milliseconds tokenCache = std::chrono::milliseconds(0));

    // The account of that name when the password is its own, or a new account of that
    // name when there is none yet.
    std::variant<Account, Refusal> SignIn(const std::string& name, const std::string& password);
    std::variant<Account, Refusal> SignIn(const std::string& name, const std::string& password,
                                          int64_t nowMs);
    std::optional<Account> Find(const std::string& id);
    // Who holds the token.
    Caller Authenticate(std::string_view token, int64_t now);
    // Forgets the token: it is refused from now on, as an unknown one (at once on this
    // instance; on others once their cache has let it go).
    void RevokeToken(std::string_view token);
    // Stores a new token for account (inside the caller's transaction); the token itself.
    std::string IssueToken(GraphDatabase::Session& session, const std::string& account,
                           int64_t now);
    int64_t TokenLifetime() const { return tokenLifetime_; }

    // The part of a full name before its first space: "Anna Maria Smith" gives "Anna".
    static std::string FirstName(std::string_view name);

private:
    void CountFailure(const std::string& name, int64_t nowMs);

    GraphDatabase& db_;
    int64_t iterations_;
    int64_t tokenLifetime_;
    TokenCache tokens_;
};

}  // namespace zarvel::score
