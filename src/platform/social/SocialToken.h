#pragma once
#include <optional>
#include <string>

namespace zarvel::platform {

// The player's sign-in: the bearer token, whose account it is and when it runs out
// (seconds since the Unix epoch).
struct SocialToken {
    std::string accessToken;
    std::string userId;
    long long expiresAt = 0;
};

// Where the sign-in is kept between launches. The game keeps it sealed in its own store;
// the client never writes the token anywhere else, and never logs it.
class SocialTokenStore {
public:
    virtual ~SocialTokenStore() = default;
    virtual std::optional<SocialToken> Load() = 0;
    virtual void Save(const SocialToken& token) = 0;
    virtual void Clear() = 0;
};

// Kept for the life of the process only (tests, and a game without a store).
class MemoryTokenStore : public SocialTokenStore {
public:
    std::optional<SocialToken> Load() override { return token_; }
    void Save(const SocialToken& token) override { token_ = token; }
    void Clear() override { token_.reset(); }

private:
    std::optional<SocialToken> token_;
};

}  // namespace zarvel::platform
