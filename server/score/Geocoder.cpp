#include "Geocoder.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <stdexcept>

#include "MarkupEscape.h"

namespace zarvel::score {
namespace {

constexpr double kBand = 0.25;  // degrees of latitude per edge band of a polygon
constexpr double kFine = 0.25;  // degrees per cell of the coast search grid
constexpr int kFineX = int(360 / kFine);
constexpr int kFineY = int(180 / kFine);
constexpr double kKmPerDegree = 111.195;  // along a meridian, on the mean Earth radius
// A border smaller than this (square degrees, some 20 km2) is drawn with little more than
// the atlas's grid step, or even flat: it holds positions a kilometre past its line too,
// before the country round it does.
constexpr double kTinyArea = 0.002;
constexpr double kTinyReach = 1.0 / kKmPerDegree;

struct Edge {
    double x1, y1, x2, y2;
};

struct Part {
    std::string border, code;
    double west = 0, south = 0, east = 0, north = 0;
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

int CellX(double x) {
    return std::clamp(int(std::floor(x + 180)), 0, 359);
}
int CellY(double y) {
    return std::clamp(int(std::floor(y + 90)), 0, 179);
}
int Wrap(int cell, int count) {
    return ((cell % count) + count) % count;
}
// The longitude moved by whole turns into [from, from + 360).
double TurnTo(double x, double from) {
    return x - 360 * std::floor((x - from) / 360);
}

}  // namespace

struct Geocoder::Polygon {
    unsigned country = 0;
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    double area = 0;                       // of the outer ring, in square degrees
    std::vector<std::vector<Edge>> bands;  // by latitude from minY
    std::vector<Edge> outline;             // every edge of a tiny border

    void Build(const std::vector<std::vector<Point>>& rings) {
        if (!rings.empty())
            for (size_t i = 0; i + 1 < rings[0].size(); ++i)
                area += rings[0][i].x * rings[0][i + 1].y - rings[0][i + 1].x * rings[0][i].y;
        area = std::abs(area) / 2;
        if (area < kTinyArea)
            for (const auto& ring : rings)
                for (size_t i = 0; i + 1 < ring.size(); ++i)
                    outline.push_back({ring[i].x, ring[i].y, ring[i + 1].x, ring[i + 1].y});
        for (const auto& ring : rings)
            for (const Point& p : ring) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        bands.resize(size_t((maxY - minY) / kBand) + 1);
        for (const auto& ring : rings)
            for (size_t i = 0; i + 1 < ring.size(); ++i) {
                const Point a = ring[i], b = ring[i + 1];
                if (a.y == b.y) continue;  // a level edge is never crossed by a level ray
                const size_t lo = Band(std::min(a.y, b.y));
                const size_t hi = Band(std::max(a.y, b.y));
                for (size_t k = lo; k <= hi; ++k) bands[k].push_back({a.x, a.y, b.x, b.y});
            }
    }
    size_t Band(double y) const {
        return std::min(bands.size() - 1, size_t(std::max(0.0, (y - minY) / kBand)));
    }
    // Even-odd rule over every ring (holes included) with a ray toward +x.
    bool Contains(double x, double y) const {
        bool inside = false;
        for (const Edge& e : bands[Band(y)]) {
            if ((e.y1 > y) != (e.y2 > y)) {
                const double cross = e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
                if (x < cross) inside = !inside;
            }
        }
        return inside;
    }
    // The polygon's longitudes may run past +-180: the position is tried a turn over too.
    bool Holds(double lon, double lat) const {
        if (lat < minY || lat > maxY) return false;
        for (double x = TurnTo(lon, minX); x <= maxX; x += 360)
            if (Contains(x, lat)) return true;
        return false;
    }
    // Whether the position lies within kTinyReach of a tiny border's line.
    bool Touches(double lon, double lat) const {
        if (outline.empty() || lat < minY - kTinyReach || lat > maxY + kTinyReach) return false;
        const double c = std::cos(lat * std::numbers::pi / 180);
        const double x = TurnTo(lon, minX - 180);
        for (const Edge& e : outline) {
            const double ax = (e.x1 - x) * c, ay = e.y1 - lat;
            const double ex = (e.x2 - e.x1) * c, ey = e.y2 - e.y1;
            const double length = ex * ex + ey * ey;
            const double t = length > 0 ? std::clamp(-(ax * ex + ay * ey) / length, 0.0, 1.0) : 0;
            const double qx = ax + t * ex, qy = ay + t * ey;
            if (qx * qx + qy * qy < kTinyReach * kTinyReach) return true;
        }
        return false;
    }
};

Geocoder::Geocoder() : cells_(360 * 180) {}
Geocoder::~Geocoder() = default;

void Geocoder::AddPolygon(unsigned country, std::vector<std::vector<Point>> rings) {
    double outerMin = 0;
    for (size_t r = 0; r < rings.size(); ++r) {
        std::vector<Point>& ring = rings[r];
        if (ring.size() < 2) continue;
        // Unroll: no step between neighbours is longer than half a turn.
        for (size_t i = 1; i < ring.size(); ++i) ring[i].x = TurnTo(ring[i].x, ring[i - 1].x - 180);
        const auto [lo, hi] = std::minmax_element(ring.begin(), ring.end(),
                                                  [](Point a, Point b) { return a.x < b.x; });
        if (r == 0)
            outerMin = lo->x;
        else {
            // A hole lies where its outer ring does, not a turn away from it.
            const double shift = TurnTo((lo->x + hi->x) / 2, outerMin) - (lo->x + hi->x) / 2;
            for (Point& p : ring) p.x += shift;
        }
        // Every edge as it is, for the coast search, before any closing over a pole.
        for (size_t i = 0; i + 1 < ring.size(); ++i) {
            const Point a = ring[i], b = ring[i + 1];
            if (a.x == b.x && TurnTo(a.x, -180) == -180) continue;  // a cut along the meridian
            const double x1 = TurnTo(a.x, -180);
            segments_.push_back(
                {float(x1), float(a.y), float(b.x + (x1 - a.x)), float(b.y), uint32_t(country)});
        }
        const double turn = ring.back().x - ring.front().x;
        if (std::abs(turn) > 180) {
            double sumY = 0;
            for (const Point& p : ring) sumY += p.y;
            const double y = sumY < 0 ? -90 : 90;
            const Point first = ring.front();
            ring.push_back({ring.back().x, y});
            ring.push_back({first.x, y});
            ring.push_back(first);
        }
    }
    Polygon polygon;
    polygon.country = country;
    polygon.Build(rings);
    if (polygon.bands.empty() || polygon.maxY < polygon.minY) return;
    const unsigned index = unsigned(polygons_.size());
    const double margin = polygon.outline.empty() ? 0 : 2 * kTinyReach;
    const int x0 = int(std::floor(polygon.minX - margin + 180));
    const int x1 = std::min(int(std::floor(polygon.maxX + margin + 180)), x0 + 359);
    for (int cy = CellY(polygon.minY - margin); cy <= CellY(polygon.maxY + margin); ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            cells_[size_t(cy) * 360 + size_t(Wrap(cx, 360))].push_back(index);
    polygons_.push_back(std::move(polygon));
}

void Geocoder::IndexSegments() {
    auto cover = [](const Segment& s, auto&& visit) {
        const int y0 =
            std::clamp(int(std::floor((std::min(s.y1, s.y2) + 90) / kFine)), 0, kFineY - 1);
        const int y1 =
            std::clamp(int(std::floor((std::max(s.y1, s.y2) + 90) / kFine)), 0, kFineY - 1);
        const int x0 = int(std::floor((std::min(s.x1, s.x2) + 180) / kFine));
        const int x1 =
            std::min(int(std::floor((std::max(s.x1, s.x2) + 180) / kFine)), x0 + kFineX - 1);
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) visit(size_t(cy) * kFineX + size_t(Wrap(cx, kFineX)));
    };
    segmentStart_.assign(size_t(kFineX) * kFineY + 1, 0);
    for (const Segment& s : segments_) cover(s, [&](size_t cell) { ++segmentStart_[cell + 1]; });
    for (size_t i = 1; i < segmentStart_.size(); ++i) segmentStart_[i] += segmentStart_[i - 1];
    segmentIndex_.resize(segmentStart_.back());
    std::vector<uint32_t> fill(segmentStart_.begin(), segmentStart_.end() - 1);
    for (uint32_t i = 0; i < segments_.size(); ++i)
        cover(segments_[i], [&](size_t cell) { segmentIndex_[fill[cell]++] = i; });
}

std::unique_ptr<Geocoder> Geocoder::Load(const std::string& modulesDir,
                                         const std::string& extraNames) {
    std::map<std::string, std::string> byNumber;
    for (const auto& entry : ReadJson(modulesDir + "/i18n-iso-countries/codes.json"))
        byNumber[entry.at(2).get<std::string>()] = entry.at(0).get<std::string>();
    // "name;code", or "name;code;west,south,east,north" for the polygons of a border
    // that lie within the box: a part the atlas draws as one country with another.
    std::map<std::string, std::string> byName;
    std::vector<Part> parts;
    if (!extraNames.empty()) {
        std::ifstream in(extraNames);
        if (!in) throw std::runtime_error("cannot read " + extraNames);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> fields;
            for (size_t from = 0;;) {
                const size_t semi = line.find(';', from);
                fields.push_back(line.substr(from, semi - from));
                if (semi == std::string::npos) break;
                from = semi + 1;
            }
            Part part;
            if (fields.size() == 3 && fields[0].size() && fields[1].size() &&
                std::sscanf(fields[2].c_str(), "%lf,%lf,%lf,%lf", &part.west, &part.south,
                            &part.east, &part.north) == 4) {
                part.border = fields[0], part.code = fields[1];
                parts.push_back(std::move(part));
            } else if (fields.size() == 2 && fields[0].size() && fields[1].size()) {
                byName[fields[0]] = fields[1];
            } else {
                throw std::runtime_error(extraNames + ":" + std::to_string(number) +
                                         ": not \"name;code\" nor \"name;code;W,S,E,N\"");
            }
        }
    }
    std::map<std::string, std::string> englishNames;
    if (!parts.empty()) {
        const std::string path = modulesDir + "/i18n-iso-countries/langs/en.json";
        const nlohmann::json english = ReadJson(path);
        try {
            for (const auto& [code, name] : english.at("countries").items())
                englishNames[code] =
                    name.is_array() ? name.at(0).get<std::string>() : name.get<std::string>();
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(path + ": " + e.what());
        }
    }

    const std::string atlasPath = modulesDir + "/world-atlas/countries-10m.json";
    nlohmann::json atlas = ReadJson(atlasPath);
    std::unique_ptr<Geocoder> geo(new Geocoder());
    try {
        const auto& scale = atlas.at("transform").at("scale");
        const auto& shift = atlas.at("transform").at("translate");
        const double sx = scale.at(0), sy = scale.at(1), tx = shift.at(0), ty = shift.at(1);
        std::vector<std::vector<Point>> arcs;
        for (const auto& arc : atlas.at("arcs")) {
            std::vector<Point> points;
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
                const size_t a = size_t(i >= 0 ? i : ~i);
                if (a >= arcs.size()) throw std::runtime_error("arc index out of range");
                std::vector<Point> part = arcs[a];
                if (i < 0) std::reverse(part.begin(), part.end());
                out.insert(out.end(), part.begin() + (out.empty() ? 0 : 1), part.end());
            }
            return out;
        };
        for (const auto& g : atlas.at("objects").at("countries").at("geometries")) {
            std::string code;
            const std::string name =
                g.value("properties", nlohmann::json::object()).value("name", "");
            if (g.contains("id") && g["id"].is_string()) {
                if (auto it = byNumber.find(g["id"].get<std::string>()); it != byNumber.end())
                    code = it->second;
            } else if (auto it = byName.find(name); it != byName.end()) {
                code = it->second;
            }
            const std::string type = g.value("type", "");
            if (type != "Polygon" && type != "MultiPolygon") continue;
            std::vector<const Part*> own;
            for (const Part& part : parts)
                if (part.border == name) own.push_back(&part);
            if (code.empty() && own.empty()) continue;
            constexpr unsigned kNone = ~0u;
            const unsigned country = code.empty() ? kNone : unsigned(geo->countries_.size());
            if (!code.empty()) geo->countries_.push_back({code, name});
            std::vector<nlohmann::json> polygons;
            if (type == "Polygon")
                polygons.push_back(g.at("arcs"));
            else
                for (const auto& p : g.at("arcs")) polygons.push_back(p);
            for (const auto& p : polygons) {
                std::vector<std::vector<Point>> rings;
                for (const auto& r : p) rings.push_back(ring(r));
                // The part whose box holds the whole outer ring, if any, owns the polygon.
                unsigned owner = country;
                for (const Part* part : own) {
                    const bool within = !rings.empty() &&
                                        std::all_of(rings[0].begin(), rings[0].end(), [&](Point q) {
                                            return q.x >= part->west && q.x <= part->east &&
                                                   q.y >= part->south && q.y <= part->north;
                                        });
                    if (!within) continue;
                    auto it = std::find_if(geo->countries_.begin(), geo->countries_.end(),
                                           [&](const Country& c) { return c.code == part->code; });
                    if (it == geo->countries_.end()) {
                        const auto english = englishNames.find(part->code);
                        geo->countries_.push_back({part->code, english != englishNames.end()
                                                                   ? english->second
                                                                   : part->code});
                        it = geo->countries_.end() - 1;
                    }
                    owner = unsigned(it - geo->countries_.begin());
                    break;
                }
                if (owner == kNone) continue;  // no code outside the parts
                geo->AddPolygon(owner, std::move(rings));
            }
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(atlasPath + ": " + e.what());
    }
    if (geo->polygons_.empty()) throw std::runtime_error(atlasPath + ": no country borders");
    // Where polygons overlap (an enclave the atlas draws without its hole, or borders that
    // meet a little off each other), the smaller one is the better answer: try it first.
    for (auto& cell : geo->cells_)
        std::sort(cell.begin(), cell.end(), [&](unsigned a, unsigned b) {
            return geo->polygons_[a].area < geo->polygons_[b].area;
        });
    geo->IndexSegments();
    // The parsed document is several times the size of the borders kept: free it and hand
    // its pages back rather than hold them for the life of the service.
    atlas = nullptr;
    malloc_trim(0);
    return geo;
}

const Geocoder::Country* Geocoder::Inside(double lat, double lon) const {
    if (!std::isfinite(lat) || !std::isfinite(lon)) return nullptr;
    // Smallest first. A tiny border that passes close by takes a position that a far
    // larger one holds (the country round an enclave); on the coast, where none holds it,
    // the nearest line decides instead.
    const Polygon* touched = nullptr;
    for (unsigned index : cells_[size_t(CellY(lat)) * 360 + size_t(CellX(lon))]) {
        const Polygon& p = polygons_[index];
        if (p.Holds(lon, lat))
            return &countries_[(touched && p.area > 20 * touched->area ? touched : &p)->country];
        if (!touched && p.Touches(lon, lat)) touched = &p;
    }
    return nullptr;
}

const Geocoder::Country* Geocoder::Nearest(double lat, double lon, double reachKm,
                                           double* km) const {
    if (!(reachKm > 0) || !std::isfinite(lat) || !std::isfinite(lon)) return nullptr;
    // Near the position the sphere is taken as flat: east-west degrees shrink by the
    // cosine of the latitude.
    const double dy = reachKm / kKmPerDegree;
    const double c = std::cos(lat * std::numbers::pi / 180);
    const double dx = c * 180 > dy ? std::min(180.0, dy / c) : 180.0;
    const int y0 = std::clamp(int(std::floor((lat - dy + 90) / kFine)), 0, kFineY - 1);
    const int y1 = std::clamp(int(std::floor((lat + dy + 90) / kFine)), 0, kFineY - 1);
    const int x0 = int(std::floor((lon - dx + 180) / kFine));
    const int x1 = std::min(int(std::floor((lon + dx + 180) / kFine)), x0 + kFineX - 1);
    double best = dy * dy;
    const Segment* nearest = nullptr;
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            const size_t cell = size_t(cy) * kFineX + size_t(Wrap(cx, kFineX));
            for (uint32_t i = segmentStart_[cell]; i < segmentStart_[cell + 1]; ++i) {
                const Segment& s = segments_[segmentIndex_[i]];
                const double px = TurnTo(lon, s.x1 - 180);
                const double ax = (s.x1 - px) * c, ay = s.y1 - lat;
                const double bx = (s.x2 - px) * c, by = s.y2 - lat;
                const double ex = bx - ax, ey = by - ay;
                const double length = ex * ex + ey * ey;
                const double t =
                    length > 0 ? std::clamp(-(ax * ex + ay * ey) / length, 0.0, 1.0) : 0.0;
                const double qx = ax + t * ex, qy = ay + t * ey;
                const double d = qx * qx + qy * qy;
                if (d < best) best = d, nearest = &s;
            }
        }
    if (!nearest) return nullptr;
    if (km) *km = std::sqrt(best) * kKmPerDegree;
    return &countries_[nearest->country];
}

const Geocoder::Country* Geocoder::Find(double lat, double lon) const {
    if (const Country* inside = Inside(lat, lon)) return inside;
    return Nearest(lat, lon, kCoastReachKm);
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
