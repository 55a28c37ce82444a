#pragma once
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Task.h"
#include "state/CountryCodes.h"

namespace zarvel {

// The player's country, decided once per start: a first guess from the system language,
// then, where the player has allowed location, the country a reverse-geocoding service
// reports for the device's position. Stored enciphered under nameVarCodeCountry; every
// reader takes it from the store when it builds its request.
class GetCountryPlayer : public platform::Behaviour {
public:
    static std::string nameVarCodeCountry;
    static inline const std::map<platform::SystemLanguage, std::string>& COUTRY_CODES =
        CountryCodes::COUTRY_CODES;

    static std::string ToCountryCode(platform::SystemLanguage language) {
        return CountryCodes::ToCountryCode(language);
    }

    // Base address of the reverse-geocoding service (the setting geocode-url; by default
    // the score service, which answers the same request).
    std::string geocodeBase;
    int waitLocationSeconds = 20;

    void Start() override;

    // The code a geocoding reply names: the short name of the first address component
    // whose types include "country"; empty when the reply says no such thing.
    static std::string CountryFromReply(std::string_view xml);
    // The request address for a position.
    static std::string RequestAddress(const std::string& base, float latitude, float longitude);

    bool finished() const { return finished_; }

private:
    platform::Task FindByLocation();
    bool finished_ = false;
};

}  // namespace zarvel
