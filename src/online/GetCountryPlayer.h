#pragma once
#include <map>
#include <string>

#include "state/CountryCodes.h"

namespace zarvel {

// The player's country: a first guess from the system language, filed with the score
// service under the preference nameVarCodeCountry.
class GetCountryPlayer {
public:
    static std::string nameVarCodeCountry;
    static inline const std::map<platform::SystemLanguage, std::string>& COUTRY_CODES =
        CountryCodes::COUTRY_CODES;

    static std::string ToCountryCode(platform::SystemLanguage language) {
        return CountryCodes::ToCountryCode(language);
    }
};

}  // namespace zarvel
