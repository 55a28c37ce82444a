#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvel::score {

// Reverse geocoding to the country: which country's land border holds a position, or, just
// off a coast (the atlas's coast lines are coarse and leave out the smallest islands), the
// country whose border is nearest within kCoastReachKm. The borders come from the
// world-atlas TopoJSON (Natural Earth, 1:10m) and the two-letter codes from the
// i18n-iso-countries table, both npm packages installed beside the repo.
//
// Rings that cross the 180th meridian are unrolled into one continuous run of longitude
// (a ring that goes all the way round, Antarctica's, is closed over its pole), so a
// polygon may reach past +-180 and a position is tried at its longitude +-360 too. A grid
// of one-degree cells names the polygons whose box meets each cell; each polygon keeps its
// edges in bands of latitude, so a point is tested against the few edges a ray from it
// can cross; the smallest polygon is tried first, and a border drawn hardly larger than
// the atlas's grid (Vatican, Gibraltar) also takes positions within a kilometre of its
// line from the country round it. A finer grid holds every border edge for the
// nearest-coast search.
class Geocoder {
public:
    struct Country {
        std::string code;  // two capital letters
        std::string name;
    };

    // How far off a border line a position still answers the nearest country: the 12
    // nautical miles of territorial sea, rounded up for the atlas's coarse coasts.
    static constexpr double kCoastReachKm = 25;

    // modulesDir holds world-atlas/countries-10m.json and i18n-iso-countries/codes.json.
    // extraNames (may be empty) lists "name;code" lines for borders the atlas gives no
    // numeric code, and "name;code;west,south,east,north" lines for the polygons of a
    // border lying within the box, parts of one country drawn with another (French
    // Guiana with France); their long names come from i18n-iso-countries/langs/en.json.
    // Throws std::runtime_error when the data cannot be read or a line is malformed.
    static std::unique_ptr<Geocoder> Load(const std::string& modulesDir,
                                          const std::string& extraNames);
    ~Geocoder();

    // The country at the position, or null at sea and on land no country claims.
    const Country* Find(double lat, double lon) const;
    // Only the country whose land border holds the position (no coast search).
    const Country* Inside(double lat, double lon) const;
    // The country whose border line is nearest, if one is within reachKm, and its distance.
    const Country* Nearest(double lat, double lon, double reachKm, double* km = nullptr) const;
    size_t Countries() const { return countries_.size(); }

    // The XML reply of the geocoding query: status "OK" with one result whose address
    // component of type "country" carries the code as short name, or "ZERO_RESULTS".
    static std::string Reply(const Country* country);
    // A reply with no result: "ZERO_RESULTS", "INVALID_REQUEST" (no readable position)
    // or "UNKNOWN_ERROR" (no border data).
    static std::string Status(const std::string& status);

private:
    struct Point {
        double x, y;
    };
    struct Polygon;
    struct Segment {
        float x1, y1, x2, y2;  // degrees; x1 within -180..180, x2 continues from it
        uint32_t country;
    };
    Geocoder();
    void AddPolygon(unsigned country, std::vector<std::vector<Point>> rings);
    void IndexSegments();

    std::vector<Country> countries_;
    std::vector<Polygon> polygons_;
    std::vector<std::vector<unsigned>> cells_;  // 360 x 180 one-degree cells
    std::vector<Segment> segments_;             // every border edge, for the coast search
    std::vector<uint32_t> segmentStart_;        // per fine cell, into segmentIndex_
    std::vector<uint32_t> segmentIndex_;
};

}  // namespace zarvel::score
