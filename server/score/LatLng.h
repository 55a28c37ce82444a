#pragma once
#include <optional>
#include <string_view>

namespace zarvel::score {

// A position as the geocoding query gives it: "LAT,LON", each the decimal text of a
// number (a fraction and an exponent allowed, as a 32-bit float prints), latitude within
// -90..90 and longitude within -180..180.
struct LatLng {
    static constexpr size_t kMaxText = 64;

    double lat = 0;
    double lon = 0;

    static std::optional<LatLng> Parse(std::string_view text);
    static std::optional<double> ParseNumber(std::string_view text);
};

}  // namespace zarvel::score
