#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/scorepost/PostedReplay.h"
#include "common/scorepost/ScoreSignature.h"

namespace zarvel::score {

class RateLimiter;

// A score post that passed every check at the door: the fields as sent (for the
// signature) and the values the service stores.
struct ScorePost {
    ScorePostFields sent;
    std::string idUser;
    std::string name;     // ";" and line breaks neutralised, "Null" when none
    std::string avatar;   // an allowed address or "Null"
    std::string country;  // two capital letters or "Null"
    int64_t score = 0;
    int64_t win = 0;
    int64_t lose = 0;
    int64_t fail = 0;
    std::string key;   // device key offered for registration (lowercase hex), or empty
    std::string sign;  // signature as sent, or empty
    int64_t seq = 0;   // the post's number, 0 when it has none
    // The run's replay, when the post brings one (older games send none).
    std::optional<PostedReplay> replay;
    // The player's allowance, spent once the post is known to be the player's own (a
    // refused forgery or replay costs the player nothing); null when unlimited.
    RateLimiter* allowance = nullptr;
    // Whether the allowance let it in, decided once even when the store runs its
    // transaction again.
    mutable std::optional<bool> admitted;
};

}  // namespace zarvel::score
