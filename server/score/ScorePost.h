#pragma once
#include <cstdint>
#include <string>

#include "ScoreSignature.h"

namespace zarvel::score {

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
};

}  // namespace zarvel::score
