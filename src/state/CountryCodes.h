#pragma once
#include <map>
#include <string>

#include "platform/device/SystemLanguage.h"

namespace zarvel {

// The player's first country guess from the system language: the code the score service
// files players under.
class CountryCodes {
public:
    // System language to the code the score service files players under. Some codes are
    // not ISO country codes; the server knows them as they are.
    static const std::map<platform::SystemLanguage, std::string> COUTRY_CODES;

    // The table's code, or "Null" for a language it does not list.
    static std::string ToCountryCode(platform::SystemLanguage language);
};

}  // namespace zarvel
