#pragma once
#include <cstdint>
#include <string>

#include "GraphAccounts.h"
#include "GraphDatabase.h"

namespace zarvel::score {

// Login by the device flow: the game asks for a pair of codes, the player confirms the
// short one in a browser with a name and password, and the game polls with the long one
// until it gets an access token, once. Only the long code's SHA-256 is stored.
class DeviceFlow {
public:
    static constexpr int64_t kInterval = 1;  // seconds between polls
    // Polls up to this much early still count as on time (timers and networks jitter).
    static constexpr int64_t kPollSlackMs = 100;

    struct Codes {
        std::string deviceCode;
        std::string userCode;  // "BCDFGHJK"
    };
    enum class Approval { Approved, UnknownCode, ExpiredCode };
    enum class Poll { Granted, Pending, SlowDown, Expired, Invalid };
    struct PollResult {
        Poll state = Poll::Invalid;
        std::string token;
        std::string account;
    };

    DeviceFlow(GraphDatabase& db, GraphAccounts& accounts, int64_t lifetime);

    Codes Start(int64_t now);
    // Whether the user code (as stored) may still be confirmed.
    Approval Check(const std::string& userCode, int64_t now);
    Approval Approve(const std::string& userCode, const std::string& account, int64_t now);
    PollResult PollToken(const std::string& deviceCode, int64_t nowMs);
    int64_t Lifetime() const { return lifetime_; }

private:
    GraphDatabase& db_;
    GraphAccounts& accounts_;
    int64_t lifetime_;
};

}  // namespace zarvel::score
