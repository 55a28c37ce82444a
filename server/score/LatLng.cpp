/*
 * Turns a text such as "48.2,16.4" into a latitude and longitude, or into nothing when any part is
 * malformed or out of range.
 */
#include "LatLng.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zarvel::score {

std::optional<double> LatLng::ParseNumber(std::string_view text) {
    // Only what a number prints as: sign, digits, point, exponent. from_chars alone would
    // also take "inf" and "nan".
    bool digit = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return std::nullopt;
    }
    // Without a digit, texts such as "-" or "e" end here, as does an empty one.
    if (!digit || text.empty() || text[0] == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "1.5-2" stops after 1.5 and is refused. "1e999" fails as out
    // of range.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<LatLng> LatLng::Parse(std::string_view text) {
    if (text.size() > kMaxText) return std::nullopt;
    // Splits at the first comma; a second one lands in the longitude and is refused there. The
    // limits below are inclusive.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto lat = ParseNumber(text.substr(0, comma));
    const auto lon = ParseNumber(text.substr(comma + 1));
    if (!lat || !lon || *lat < -90 || *lat > 90 || *lon < -180 || *lon > 180) return std::nullopt;
    return LatLng{*lat, *lon};
}

}  // namespace zarvel::score
