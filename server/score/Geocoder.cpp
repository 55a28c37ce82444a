/*
 * Finds the country at a latitude and longitude from border polygons held in memory, and writes
 * the answer as geocoding XML. Load decodes the atlas's shared border arcs, joins them into rings
 * and builds one Polygon per outline. Two indexes keep lookups short: a grid of one-degree cells
 * lists the polygons whose bounding box touches each cell, and every polygon sorts its edges into
 * latitude bands. Find goes from cell to polygon to band and returns a Country for Reply to
 * format. After Load, lookups change nothing.
 */
#include "Geocoder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "MarkupEscape.h"

namespace zarvel::score {
namespace {

constexpr double kBand = 0.5;  // degrees of latitude per edge band

// x is the longitude and y the latitude, in degrees; Find takes them in the opposite order.
struct Point {
    double x, y;
};

struct Edge {
    double x1, y1, x2, y2;
};

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// Columns run from -180 degrees eastwards. The clamp puts longitude 180 exactly, which would be
// column 360, into the last column, and keeps values out of range from indexing outside the grid.
int CellX(double x) {
    return std::clamp(int(std::floor(x + 180)), 0, 359);
}
int CellY(double y) {
    return std::clamp(int(std::floor(y + 90)), 0, 179);
}

}  // namespace

struct Geocoder::Polygon {
    unsigned country = 0;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    std::vector<std::vector<Edge>> bands;  // by latitude from minY

    void Build(const std::vector<std::vector<Point>>& rings) {
        // The box must be complete before any edge is filed, because Band measures from minY.
        for (const auto& ring : rings)
            for (const Point& p : ring) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        // A polygon 1.2 degrees high gets 2 + 1 = 3 bands, the last one only partly used.
        bands.resize(size_t((maxY - minY) / kBand) + 1);
        for (const auto& ring : rings)
            for (size_t i = 0; i + 1 < ring.size(); ++i) {
                const Point a = ring[i], b = ring[i + 1];
                if (a.y == b.y) continue;  // a level edge is never crossed by a level ray
                const size_t lo = Band(std::min(a.y, b.y));
                const size_t hi = Band(std::max(a.y, b.y));
                // An edge goes into each band it reaches, which lets Contains look at a single
                // band and still see every edge that can cross its ray.
                for (size_t k = lo; k <= hi; ++k) bands[k].push_back({a.x, a.y, b.x, b.y});
            }
    }
    size_t Band(double y) const {
        return std::min(bands.size() - 1, size_t(std::max(0.0, (y - minY) / kBand)));
    }
    // Even-odd rule over every ring (holes included) with a ray toward +x.
    bool Contains(double x, double y) const {
        if (x < minX || x > maxX || y < minY || y > maxY) return false;
        bool inside = false;
        for (const Edge& e : bands[Band(y)]) {
            // The strict comparison on both ends counts a shared corner once. With y = 1, an edge
            // from 0 to 1 does not match and the next one from 1 to 2 does, so a ray through the
            // corner flips inside a single time.
            if ((e.y1 > y) != (e.y2 > y)) {
                // The longitude at which the edge reaches y. The divisor is not zero, since the
                // ends lie on different sides of y.
                const double cross = e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
                if (x < cross) inside = !inside;
            }
        }
        return inside;
    }
};

Geocoder::Geocoder() : cells_(360 * 180) {}
Geocoder::~Geocoder() = default;

std::unique_ptr<Geocoder> Geocoder::Load(const std::string& modulesDir,
                                         const std::string& extraNames) {
    std::map<std::string, std::string> byNumber;
    // Keyed by the number as text, so leading zeros count when an atlas id is looked up.
    for (const auto& entry : ReadJson(modulesDir + "/i18n-iso-countries/codes.json"))
        byNumber[entry.at(2).get<std::string>()] = entry.at(0).get<std::string>();
    std::map<std::string, std::string> byName;
    if (!extraNames.empty()) {
        std::ifstream in(extraNames);
        if (!in) throw std::runtime_error("cannot read " + extraNames);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // Splits at the last ';', so a name may itself contain one. Lines without any are
            // ignored.
            const size_t semi = line.rfind(';');
            if (semi != std::string::npos) byName[line.substr(0, semi)] = line.substr(semi + 1);
        }
    }

    const std::string atlasPath = modulesDir + "/world-atlas/countries-10m.json";
    const nlohmann::json atlas = ReadJson(atlasPath);
    std::unique_ptr<Geocoder> geo(new Geocoder());
    try {
        const auto& scale = atlas.at("transform").at("scale");
        const auto& shift = atlas.at("transform").at("translate");
        const double sx = scale.at(0), sy = scale.at(1), tx = shift.at(0), ty = shift.at(1);
        std::vector<std::vector<Point>> arcs;
        for (const auto& arc : atlas.at("arcs")) {
            std::vector<Point> points;
            // Arc points are stored as steps from the point before, so x and y add up before
            // scaling. With scale 0.01 and shift (-180, -90), the pairs (10, 20) and (1, -2) mean
            // grid points (10, 20) and (11, 18), or (-179.9, -89.8) and (-179.89, -89.82).
            long x = 0, y = 0;
            for (const auto& p : arc) {
                x += p.at(0).get<long>();
                y += p.at(1).get<long>();
                points.push_back({x * sx + tx, y * sy + ty});
            }
            arcs.push_back(std::move(points));
        }
        auto ring = [&](const nlohmann::json& indices) {
            std::vector<Point> out;
            for (const auto& index : indices) {
                const long i = index.get<long>();
                // A negative index means arc ~i walked backwards, so that neighbours can share one
                // border: -1 is arc 0 reversed and -3 is arc 2 reversed.
                const size_t a = size_t(i >= 0 ? i : ~i);
                if (a >= arcs.size()) throw std::runtime_error("arc index out of range");
                std::vector<Point> part = arcs[a];
                if (i < 0) std::reverse(part.begin(), part.end());
                // Each further arc starts on the point where the previous one ended, so its first
                // point is left out.
                out.insert(out.end(), part.begin() + (out.empty() ? 0 : 1), part.end());
            }
            return out;
        };
        for (const auto& g : atlas.at("objects").at("countries").at("geometries")) {
            std::string code;
            const std::string name =
                g.value("properties", nlohmann::json::object()).value("name", "");
            // The extra names serve only entries without a text id. An id that is missing from the
            // table leaves code empty, and the name is not tried.
            if (g.contains("id") && g["id"].is_string()) {
                if (auto it = byNumber.find(g["id"].get<std::string>()); it != byNumber.end())
                    code = it->second;
            } else if (auto it = byName.find(name); it != byName.end()) {
                code = it->second;
            }
            const std::string type = g.value("type", "");
            // Entries without a code are dropped, so a point inside one is reported as no country
            // unless another polygon covers it.
            if (code.empty() || (type != "Polygon" && type != "MultiPolygon")) continue;
            const unsigned country = unsigned(geo->countries_.size());
            geo->countries_.push_back({code, name});
            std::vector<nlohmann::json> polygons;
            if (type == "Polygon")
                polygons.push_back(g.at("arcs"));
            else
                for (const auto& p : g.at("arcs")) polygons.push_back(p);
            for (const auto& p : polygons) {
                std::vector<std::vector<Point>> rings;
                for (const auto& r : p) rings.push_back(ring(r));
                Polygon polygon;
                polygon.country = country;
                polygon.Build(rings);
                if (polygon.bands.empty()) continue;
                // Taken before the push below, so the number filed in the cells is the position
                // the polygon will get.
                const unsigned index = unsigned(geo->polygons_.size());
                // Files the polygon under each cell of its bounding box, not of its outline:
                // longitudes 2.3 to 4.1 cover columns 182 to 184. A cell may therefore list
                // polygons that miss the point, and Contains settles it.
                for (int cy = CellY(polygon.minY); cy <= CellY(polygon.maxY); ++cy)
                    for (int cx = CellX(polygon.minX); cx <= CellX(polygon.maxX); ++cx)
                        geo->cells_[size_t(cy) * 360 + size_t(cx)].push_back(index);
                geo->polygons_.push_back(std::move(polygon));
            }
        }
    } catch (const nlohmann::json::exception& e) {
        // Missing keys and wrong types in the atlas arrive here and gain the file name; the arc
        // index error is no JSON exception and passes through unchanged.
        throw std::runtime_error(atlasPath + ": " + e.what());
    }
    if (geo->countries_.empty()) throw std::runtime_error(atlasPath + ": no country borders");
    return geo;
}

const Geocoder::Country* Geocoder::Find(double lat, double lon) const {
    // Latitude 48.85 and longitude 2.35 give row 138 and column 182, so cell 138 * 360 + 182 =
    // 49862. Where polygons overlap, the one loaded first wins. The returned pointer refers into
    // countries_ and lasts as long as this Geocoder.
    for (unsigned index : cells_[size_t(CellY(lat)) * 360 + size_t(CellX(lon))]) {
        const Polygon& p = polygons_[index];
        if (p.Contains(lon, lat)) return &countries_[p.country];
    }
    return nullptr;
}

// The status is inserted as it stands, so pass plain words without markup characters.
std::string Geocoder::Status(const std::string& status) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>" + status +
           "</status>\n</GeocodeResponse>\n";
}

std::string Geocoder::Reply(const Country* country) {
    // Null is Find's answer for a point in no known country, and becomes a valid reply without a
    // result.
    if (!country) return Status("ZERO_RESULTS");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n";
    const std::string name = MarkupEscape::Text(country->name, "&apos;");
    xml += " <status>OK</status>\n <result>\n  <type>country</type>\n  <type>political</type>\n";
    xml += "  <formatted_address>" + name + "</formatted_address>\n";
    xml += "  <address_component>\n   <long_name>" + name + "</long_name>\n";
    xml += "   <short_name>" + MarkupEscape::Text(country->code, "&apos;") + "</short_name>\n";
    xml += "   <type>country</type>\n   <type>political</type>\n  </address_component>\n";
    xml += " </result>\n</GeocodeResponse>\n";
    return xml;
}

}  // namespace zarvel::score
