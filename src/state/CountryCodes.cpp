/*
 * Turns the system language into a short code through a fixed table, with the entry for Unknown as
 * the answer for languages not listed.
 */
#include "state/CountryCodes.h"

namespace zarvel {

using L = platform::SystemLanguage;

// Modules::LoadDataSave searches AllLanguages::listLangShort for these codes to pick the first
// language, so changing a code here can also change the language a new player starts with.
const std::map<platform::SystemLanguage, std::string> CountryCodes::COUTRY_CODES = {
    {L::Afrikaans, "ZA"},
    {L::Arabic, "SA"},
    {L::Basque, "US"},
    {L::Belarusian, "BY"},
    {L::Bulgarian, "BJ"},
    {L::Catalan, "ES"},
    {L::Chinese, "CN"},
    {L::Czech, "HK"},
    {L::Danish, "DK"},
    {L::Dutch, "BE"},
    {L::English, "US"},
    {L::Estonian, "EE"},
    {L::Faroese, "FU"},
    {L::Finnish, "FI"},
    {L::French, "FR"},
    {L::German, "DE"},
    {L::Greek, "JR"},
    {L::Hebrew, "IL"},
    {L::Hungarian, "HU"},
    {L::Icelandic, "IS"},
    {L::Indonesian, "ID"},
    {L::Italian, "IT"},
    {L::Japanese, "JP"},
    {L::Korean, "KR"},
    {L::Latvian, "LV"},
    {L::Lithuanian, "LT"},
    {L::Norwegian, "NO"},
    {L::Polish, "PL"},
    {L::Portuguese, "PT"},
    {L::Romanian, "RO"},
    {L::Russian, "RU"},
    {L::SerboCroatian, "SP"},
    {L::Slovak, "SK"},
    {L::Slovenian, "SI"},
    {L::Spanish, "ES"},
    {L::Swedish, "SE"},
    {L::Thai, "TH"},
    {L::Turkish, "TR"},
    {L::Ukrainian, "UA"},
    {L::Vietnamese, "VN"},
    {L::ChineseSimplified, "CN"},
    {L::ChineseTraditional, "CN"},
    {L::Unknown, "Null"},
};

std::string CountryCodes::ToCountryCode(platform::SystemLanguage language) {
    const auto it = COUTRY_CODES.find(language);
    // The Unknown entry must stay in the table: without it, at() would throw std::out_of_range for
    // an unlisted language.
    return it != COUTRY_CODES.end() ? it->second : COUTRY_CODES.at(L::Unknown);
}

}  // namespace zarvel
