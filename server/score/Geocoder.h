#pragma once
#include <memory>
#include <string>
#include <vector>

namespace zarvel::score {

// Reverse geocoding to the country: which country's land border holds a position. The
// borders come from the world-atlas TopoJSON (Natural Earth, 1:10m) and the two-letter
// codes from the i18n-iso-countries table, both npm packages installed beside the repo.
// A grid of one-degree cells names the polygons whose box meets each cell; each polygon
// keeps its edges in bands of latitude, so a point is tested against the few edges a
// ray from it can cross.
class Geocoder {
public:
    struct Country {
        std::string code;  // two capital letters
        std::string name;
    };

    // modulesDir holds world-atlas/countries-10m.json and i18n-iso-countries/codes.json.
    // extraNames (may be empty) lists "name;code" lines for borders the atlas gives no
    // numeric code. Throws std::runtime_error when the data cannot be read.
    static std::unique_ptr<Geocoder> Load(const std::string& modulesDir,
                                          const std::string& extraNames);
    ~Geocoder();

    // The country at the position, or null at sea and on land no country claims.
    const Country* Find(double lat, double lon) const;
    size_t Countries() const { return countries_.size(); }

    // The XML reply of the geocoding query: status "OK" with one result whose address
    // component of type "country" carries the code as short name, or "ZERO_RESULTS".
    static std::string Reply(const Country* country);
    // A reply with no result: "ZERO_RESULTS", "INVALID_REQUEST" (no readable position)
    // or "UNKNOWN_ERROR" (no border data).
    static std::string Status(const std::string& status);

private:
    struct Polygon;
    Geocoder();

    std::vector<Country> countries_;
    std::vector<Polygon> polygons_;
    std::vector<std::vector<unsigned>> cells_;  // 360 x 180 one-degree cells
};

}  // namespace zarvel::score
