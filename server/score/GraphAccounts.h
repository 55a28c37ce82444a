#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "GraphDatabase.h"

namespace zarvel::score {

// The friends service's accounts: a full name and a password kept as a salted
// PBKDF2-HMAC-SHA256 hash, and the access tokens, kept as SHA-256.
class GraphAccounts {
public:
    struct Account {
        std::string id;
        std::string name;
    };
    enum class Refusal { WrongPassword, ShortPassword };
    enum class TokenState { Good, Unknown, Expired };
    struct Caller {
        TokenState state = TokenState::Unknown;
        Account account;
    };

    static constexpr size_t kMinPassword = 8;
    static constexpr size_t kMaxPassword = 256;

    GraphAccounts(GraphDatabase& db, int64_t iterations, int64_t tokenLifetime);

    // The account of that name when the password is its own, or a new account of that
    // name when there is none yet.
    std::variant<Account, Refusal> SignIn(const std::string& name, const std::string& password);
    std::optional<Account> Find(const std::string& id);
    // Who holds the token.
    Caller Authenticate(std::string_view token, int64_t now);
    // Stores a new token for account (inside the caller's transaction); the token itself.
    std::string IssueToken(GraphDatabase::Session& session, const std::string& account,
                           int64_t now);
    int64_t TokenLifetime() const { return tokenLifetime_; }

    // The part of a full name before its first space: "Anna Maria Smith" gives "Anna".
    static std::string FirstName(std::string_view name);

private:
    GraphDatabase& db_;
    int64_t iterations_;
    int64_t tokenLifetime_;
};

}  // namespace zarvel::score
