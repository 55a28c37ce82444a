#include "run/TrackLibrary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "run/BarrierController.h"
#include "run/BonusRoadDown.h"
#include "run/CreatePoolTerrains.h"
#include "run/ItemInformation.h"
#include "run/TerrainController.h"
#include "run/TerrainInformation.h"

namespace zarvel {

using nlohmann::json;
using platform::Color;
using platform::GameObject;
using platform::Vec3;

namespace {

constexpr float kLaneWidth = 5;     // lanes at x = -5, 0, 5
constexpr float kWallX = 8.5f;      // side walls just outside the outer lanes
constexpr float kMaxCoord = 10000;  // no content is placed further out than this
// The error text in Str spells out 64, so a change here has to be made there too.
constexpr size_t kMaxName = 64;
// Top-level objects have depth 0 and ParseObject refuses depths above this value, so a chain of
// seven nested objects is the longest accepted. The limit also bounds the recursion that later
// walks and builds the tree.
constexpr size_t kMaxDepth = 6;
constexpr size_t kMaxRowCoins = 200;
constexpr size_t kMaxListEntries = 64;

// A separate type lets LoadText tell content errors, whose text already says where they arose,
// from other standard exceptions.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn matters to EnumIndex, which ends in this call and has no return value after it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw LoadError(where + ": " + what);
}

using Role = TrackRole;

// The kind a segment file names, or a refusal naming it.
TrackKind FileKind(const std::string& name, const std::string& where) {
    TrackKind kind;
    if (!TrackKind::Find(name, kind) || !kind.entry().inFiles)
        Fail(where, "unknown object kind '" + name + "'");
    return kind;
}

// Gives a layer name, not an index; LayerIndex translates it when objects are built and falls back
// to the default layer if the project lacks it.
std::string LayerOf(Role role) {
    if (role == Role::ground) return "MCG-Terrain";
    if (role == Role::obstacle) return "MCG-Barrier";
    return "Default";
}

// Refusing fields outside the list turns a misspelt optional field into an error instead of a
// silently used default. A new field therefore has to be added to the matching list before its
// parser can see it.
void Keys(const json& j, const std::string& where,
          std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) Fail(where, "must be an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(where, "unknown field '" + it.key() + "'");
}

float Num(const json& j, const std::string& where, float lo, float hi) {
    if (!j.is_number()) Fail(where, "must be a number");
    const double v = j.get<double>();
    // A NaN compares false with both bounds and would slip through the range test alone, hence the
    // separate finiteness check. The comparison is made in double, before the value is narrowed to
    // float.
    if (!std::isfinite(v) || v < lo || v > hi)
        Fail(where, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return float(v);
}

int Int(const json& j, const std::string& where, int lo, int hi) {
    if (!j.is_number()) Fail(where, "must be a whole number");
    const double v = j.get<double>();
    // Whole numbers written with a fraction part pass, so 3.0 is read as 3 while 2.5 is refused.
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined.
    if (!std::isfinite(v) || std::floor(v) != v) Fail(where, "must be a whole number");
    if (v < lo || v > hi)
        Fail(where, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return int(v);
}

bool Bool(const json& j, const std::string& where) {
    if (!j.is_boolean()) Fail(where, "must be true or false");
    return j.get<bool>();
}

// Names become parts of paths joined with '/', see CollectPaths, so a '/' inside a name would make
// a path ambiguous. The result has at least one character, which DefaultName relies on when it
// changes the first one.
std::string Str(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "must be a text");
    std::string s = j.get<std::string>();
    if (s.empty() || s.size() > kMaxName) Fail(where, "must have 1 to 64 characters");
    for (unsigned char c : s)
        if (c < 0x20 || c == '/' || c == ';' || c > 0x7e)
            Fail(where, "'" + s + "' may only use printable characters other than '/' and ';'");
    return s;
}

Vec3 Vec(const json& j, const std::string& where, float lo = -kMaxCoord, float hi = kMaxCoord) {
    if (!j.is_array() || j.size() != 3) Fail(where, "must be a list of three numbers");
    return {Num(j[0], where + "[0]", lo, hi), Num(j[1], where + "[1]", lo, hi),
            Num(j[2], where + "[2]", lo, hi)};
}

// Both ends are inclusive limits and may be equal, so [6, 6] is a fixed value. The order is
// checked because GenerateDecor interpolates from the first number to the second.
platform::Vec2 Range(const json& j, const std::string& where, float lo, float hi) {
    if (!j.is_array() || j.size() != 2) Fail(where, "must be a list of two numbers");
    platform::Vec2 r{Num(j[0], where + "[0]", lo, hi), Num(j[1], where + "[1]", lo, hi)};
    if (r.x > r.y) Fail(where, "first number must not exceed the second");
    return r;
}

Color Hex(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "must be a colour \"#rrggbb\"");
    const std::string s = j.get<std::string>();
    // The digits are checked before the conversion because stoul itself is lenient: it skips
    // leading spaces, takes a sign and stops at the first character it cannot use. With the check
    // done, "#ff8800" becomes 0xff8800.
    if (s.size() != 7 || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); }))
        Fail(where, "must be a colour \"#rrggbb\", not '" + s.substr(0, 16) + "'");
    return Color::FromHex(unsigned(std::stoul(s.substr(1), nullptr, 16)));
}

template <size_t N>
int EnumIndex(const json& j, const std::string& where, const std::string_view (&names)[N]) {
    // The result is the position in the table, and callers cast it straight to an enum. The table
    // must therefore list its names in the order of the enum's values; inserting a name in the
    // middle of one without the other shifts the meaning of the later entries.
    if (!j.is_string()) Fail(where, "must be a name");
    const std::string s = j.get<std::string>();
    for (size_t i = 0; i < N; ++i)
        if (names[i] == s) return int(i);
    Fail(where, "unknown value '" + s.substr(0, 32) + "'");
}

// Returns the same element it was given, not a copy, so the result is valid as long as the parsed
// document is.
const json& Array(const json& j, const std::string& where, size_t cap) {
    if (!j.is_array()) Fail(where, "must be a list");
    if (j.size() > cap) Fail(where, "has more than " + std::to_string(cap) + " entries");
    return j;
}

// Codes are narrower than names: spaces and punctuation other than '_' and '-' are out, and 16
// characters is the limit. Codes link templates, substitution lists and scenes, and also name the
// prefab and its root object.
std::string Code(const json& j, const std::string& where) {
    std::string s = Str(j, where);
    if (s.size() > 16 || !std::all_of(s.begin(), s.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '_' || c == '-';
        }))
        Fail(where, "code '" + s + "' must be up to 16 letters, digits, '_' or '-'");
    return s;
}

// Deterministic draws for generated decoration, so every copy of a template looks alike.
float Hash01(const std::string& code, int a, int b, int c) {
    // Mixes the code's characters and then the three integers into one 64-bit value, so a change
    // in any input, or in their order, gives another draw. Unlike std::hash or the standard
    // distributions, this arithmetic is fixed by the code itself and does not vary between
    // standard libraries.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : code) h = (h ^ ch) * 1099511628211ull;
    for (int v : {a, b, c}) h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215 /
    // 16777216, so the value lies in [0, 1) and never reaches 1.
    return float(h >> 40) / float(1u << 24);
}

// What an object of one kind starts from when it leaves fields out. The three JSON members stay
// raw, null meaning not given, because they are merged field by field with each object's own data
// in ParseBarrier, ParseController and ParseItem.
struct KindDefaults {
    Vec3 size{1};
    std::optional<float> y;
    std::optional<Color> color;
    json barrier, controller, item;
};

struct ThemeDecor {
    TrackKind kind;
    float every = 10, offset = 0;
    platform::Vec2 x{14, 14}, width{6, 6}, height{10, 10}, depth{6, 6};
    std::vector<Color> colors;
    // When unset, the object is raised by half its drawn height so that its base rests at height
    // 0.
    std::optional<float> y;
    int sides = 0;  // 0 both, -1 left, 1 right
};

struct Theme {
    TrackThemeDesc desc;
    std::vector<ThemeDecor> decor;
};

class Parser {
public:
    std::map<std::string, KindDefaults, std::less<>> kinds;
    std::map<std::string, Theme, std::less<>> themes;
    std::map<std::string, json, std::less<>> layouts;
    size_t objectCount = 0;

    void ParseKinds(const json& j) {
        if (!j.is_object()) Fail("kinds", "must be an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string where = "kinds." + it.key();
            FileKind(it.key(), where);
            Keys(it.value(), where, {"size", "y", "color", "barrier", "controller", "item"});
            KindDefaults d;
            const json& v = it.value();
            if (v.contains("size")) d.size = Vec(v["size"], where + ".size", 0, kMaxCoord);
            if (v.contains("y")) d.y = Num(v["y"], where + ".y", -kMaxCoord, kMaxCoord);
            if (v.contains("color")) d.color = Hex(v["color"], where + ".color");
            if (v.contains("barrier")) d.barrier = v["barrier"];
            if (v.contains("controller")) d.controller = v["controller"];
            if (v.contains("item")) d.item = v["item"];
            kinds[it.key()] = std::move(d);
        }
    }

    void ParseThemes(const json& j) {
        if (!j.is_object()) Fail("themes", "must be an object");
        if (j.size() > 32) Fail("themes", "has more than 32 entries");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string where = "themes." + it.key();
            Theme t;
            // JSON keys are checked like other names, which keeps the theme name within the same
            // character set that templates and scenes use to refer to it.
            t.desc.name = Str(it.key(), where);
            Keys(it.value(), where, {"colors", "decor"});
            if (it.value().contains("colors")) {
                const json& c = it.value()["colors"];
                if (!c.is_object()) Fail(where + ".colors", "must be an object");
                for (auto ci = c.begin(); ci != c.end(); ++ci)
                    t.desc.colors[Str(ci.key(), where + ".colors")] =
                        Hex(ci.value(), where + ".colors." + ci.key());
            }
            if (it.value().contains("decor")) {
                const json& list = Array(it.value()["decor"], where + ".decor", 16);
                for (size_t i = 0; i < list.size(); ++i)
                    t.decor.push_back(
                        ParseDecor(list[i], where + ".decor[" + std::to_string(i) + "]"));
            }
            themes[t.desc.name] = std::move(t);
        }
    }

    ThemeDecor ParseDecor(const json& j, const std::string& where) {
        Keys(j, where,
             {"kind", "every", "offset", "x", "width", "height", "depth", "colors", "y", "side"});
        ThemeDecor d;
        if (!j.contains("kind")) Fail(where, "needs a kind");
        d.kind = FileKind(Str(j["kind"], where + ".kind"), where + ".kind");
        if (d.kind.role() != Role::decoration)
            Fail(where + ".kind", "'" + std::string(d.kind.Name()) + "' is not a decoration");
        if (j.contains("every")) d.every = Num(j["every"], where + ".every", 2, 1000);
        if (j.contains("offset")) d.offset = Num(j["offset"], where + ".offset", 0, 1000);
        if (j.contains("x")) d.x = Range(j["x"], where + ".x", 0, 1000);
        if (j.contains("width")) d.width = Range(j["width"], where + ".width", 0, 1000);
        if (j.contains("height")) d.height = Range(j["height"], where + ".height", 0, 1000);
        if (j.contains("depth")) d.depth = Range(j["depth"], where + ".depth", 0, 1000);
        if (j.contains("y")) d.y = Num(j["y"], where + ".y", -1000, 1000);
        if (j.contains("colors")) {
            const json& c = Array(j["colors"], where + ".colors", 16);
            for (size_t i = 0; i < c.size(); ++i)
                d.colors.push_back(Hex(c[i], where + ".colors[" + std::to_string(i) + "]"));
        }
        if (j.contains("side")) {
            const std::string s = Str(j["side"], where + ".side");
            if (s == "left")
                d.sides = -1;
            else if (s == "right")
                d.sides = 1;
            else if (s != "both")
                Fail(where + ".side", "must be left, right or both");
        }
        return d;
    }

    // Stores each layout as raw JSON. Its fields are checked when a template names it, so a layout
    // that no template uses is tested only for being an object with a valid name.
    void ParseLayouts(const json& j) {
        if (!j.is_object()) Fail("layouts", "must be an object");
        if (j.size() > TrackLibrary::kMaxTemplates) Fail("layouts", "has too many entries");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_object()) Fail("layouts." + it.key(), "must be an object");
            layouts[Str(it.key(), "layouts")] = it.value();
        }
    }

    // Applies the kind's defaults first and the object's own fields second, so a later value
    // replaces an earlier one field by field. If the kind sets typeBarrier and the object sets
    // neverDestroy, both hold. A null source, which stands for missing data, is skipped.
    TrackBarrierData ParseBarrier(const json& defaults, const json& own, const std::string& where) {
        TrackBarrierData b;
        for (const json* src : {&defaults, &own}) {
            if (src->is_null()) continue;
            Keys(*src, where,
                 {"supportSkis", "typeBarrier", "typeFalling", "isWallLeft", "isWallRight",
                  "neverDestroy"});
            const json& j = *src;
            if (j.contains("supportSkis"))
                b.supportSkis = Bool(j["supportSkis"], where + ".supportSkis");
            if (j.contains("typeBarrier"))
                b.typeBarrier = TypeBarrier(
                    EnumIndex(j["typeBarrier"], where + ".typeBarrier", kTypeBarrierNames));
            if (j.contains("typeFalling"))
                b.typeFalling = TypeFalling(
                    EnumIndex(j["typeFalling"], where + ".typeFalling", kTypeFallingNames));
            if (j.contains("isWallLeft"))
                b.isWallLeft = Bool(j["isWallLeft"], where + ".isWallLeft");
            if (j.contains("isWallRight"))
                b.isWallRight = Bool(j["isWallRight"], where + ".isWallRight");
            if (j.contains("neverDestroy"))
                b.neverDestroy = Bool(j["neverDestroy"], where + ".neverDestroy");
        }
        return b;
    }

    // Merges in the same way as ParseBarrier, with one derived start value: the length is the
    // object's scaled depth unless one of the sources names a lengthBarrier. An obstacle of depth
    // 10 with a z scale of 2 starts with 20.
    TrackControllerData ParseController(const json& defaults, const json& own, float depth,
                                        const std::string& where) {
        TrackControllerData c;
        c.lengthBarrier = depth;
        for (const json* src : {&defaults, &own}) {
            if (src->is_null()) continue;
            Keys(*src, where,
                 {"lengthBarrier", "percentShow", "speedMove", "farMoreHide", "percentPlay",
                  "distancePlay", "objectOther"});
            const json& j = *src;
            if (j.contains("lengthBarrier"))
                c.lengthBarrier = Num(j["lengthBarrier"], where + ".lengthBarrier", 0, 1000);
            if (j.contains("percentShow"))
                c.percentShow = Int(j["percentShow"], where + ".percentShow", 0, 100);
            if (j.contains("speedMove"))
                c.speedMove = Num(j["speedMove"], where + ".speedMove", -10, 10);
            if (j.contains("farMoreHide"))
                c.farMoreHide = Num(j["farMoreHide"], where + ".farMoreHide", 0, 1000);
            if (j.contains("percentPlay"))
                c.percentPlay = Int(j["percentPlay"], where + ".percentPlay", 0, 100);
            if (j.contains("distancePlay"))
                c.distancePlay = Num(j["distancePlay"], where + ".distancePlay", 0, 1000);
            if (j.contains("objectOther"))
                c.objectOther = ObjectPath(j["objectOther"], where + ".objectOther");
        }
        return c;
    }

    TrackItemData ParseItem(TrackKind kind, const json& defaults, const json& own,
                            const std::string& where) {
        TrackItemData it;
        if (kind == TrackKind::key) it.typeItem = TypeItems::key;
        if (kind == TrackKind::tunnelStart) it.typeItem = TypeItems::startTunner;
        if (kind == TrackKind::tunnelEnd) it.typeItem = TypeItems::endTunner;
        bool typed = kind != TrackKind::powerUp;
        for (const json* src : {&defaults, &own}) {
            if (src->is_null()) continue;
            Keys(*src, where,
                 {"typeItem", "percentShow", "speedRotate", "heightItem", "objectOther"});
            const json& j = *src;
            if (j.contains("typeItem")) {
                it.typeItem =
                    TypeItems(EnumIndex(j["typeItem"], where + ".typeItem", kTypeItemsNames));
                typed = true;
            }
            if (j.contains("percentShow"))
                it.percentShow = Int(j["percentShow"], where + ".percentShow", 0, 100);
            if (j.contains("speedRotate"))
                it.speedRotate = Num(j["speedRotate"], where + ".speedRotate", -3600, 3600);
            if (j.contains("heightItem"))
                it.heightItem = Bool(j["heightItem"], where + ".heightItem");
            if (j.contains("objectOther"))
                it.objectOther = ObjectPath(j["objectOther"], where + ".objectOther");
        }
        if (!typed) Fail(where, "a powerUp needs item.typeItem");
        return it;
    }

    // Not checked with Str because a path needs '/' between its names. Whether the path leads to
    // an object can only be told once the whole template is known, which LoadText does afterwards.
    static std::string ObjectPath(const json& j, const std::string& where) {
        if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>().size() > 256)
            Fail(where, "must be a path of object names");
        return j.get<std::string>();
    }

    void Count(const std::string& where) {
        // Coin rows, single coins, generated decoration and the built-in floor and walls share
        // this budget. The count goes up before the test, so a template holding exactly the
        // maximum still passes.
        if (++objectCount > TrackLibrary::kMaxObjectsPerTemplate)
            Fail(where, "the template has more than " +
                            std::to_string(TrackLibrary::kMaxObjectsPerTemplate) + " objects");
    }

    TrackObjectDesc ParseObject(const json& j, const std::string& where, const std::string& theme,
                                size_t depth) {
        if (depth > kMaxDepth) Fail(where, "objects are nested too deep");
        Count(where);
        Keys(j, where,
             {"kind", "name", "lane", "x", "y", "z", "position", "rotation", "scale", "size",
              "color", "barrier", "controller", "item", "children"});
        if (!j.contains("kind")) Fail(where, "needs a kind");
        TrackObjectDesc d;
        d.kind = FileKind(Str(j["kind"], where + ".kind"), where + ".kind");
        if (d.kind == TrackKind::segment) Fail(where + ".kind", "'segment' is the template root");
        const Role role = d.kind.role();
        static const KindDefaults kNoDefaults;
        auto kd = kinds.find(d.kind.Name());
        const KindDefaults& def = kd == kinds.end() ? kNoDefaults : kd->second;
        d.theme = theme;
        d.layer = LayerOf(role);
        d.name = j.contains("name") ? Str(j["name"], where + ".name") : DefaultName(d.kind);
        d.size = j.contains("size") ? Vec(j["size"], where + ".size", 0, kMaxCoord) : def.size;
        d.position = j.contains("position") ? Vec(j["position"], where + ".position")
                                            : Vec3(0, def.y ? *def.y : d.size.y * 0.5f, 0);
        if (j.contains("lane"))
            d.position.x = float(Int(j["lane"], where + ".lane", -1, 1)) * kLaneWidth;
        if (j.contains("x")) d.position.x = Num(j["x"], where + ".x", -kMaxCoord, kMaxCoord);
        if (j.contains("y")) d.position.y = Num(j["y"], where + ".y", -kMaxCoord, kMaxCoord);
        if (j.contains("z")) d.position.z = Num(j["z"], where + ".z", -kMaxCoord, kMaxCoord);
        if (j.contains("rotation")) d.rotation = Vec(j["rotation"], where + ".rotation", -360, 360);
        if (j.contains("scale")) d.scale = Vec(j["scale"], where + ".scale", 0.001f, 1000);
        if (def.color) d.color = *def.color;
        if (auto t = themes.find(theme); t != themes.end())
            if (auto c = t->second.desc.colors.find(d.kind.Name());
                c != t->second.desc.colors.end())
                d.color = c->second;
        if (j.contains("color")) d.color = Hex(j["color"], where + ".color");

        const json none;
        const json& ownBarrier = j.contains("barrier") ? j["barrier"] : none;
        const json& ownController = j.contains("controller") ? j["controller"] : none;
        const json& ownItem = j.contains("item") ? j["item"] : none;
        if (role == Role::obstacle) {
            d.barrier = ParseBarrier(def.barrier, ownBarrier, where + ".barrier");
            if (!def.controller.is_null() || !ownController.is_null())
                d.controller = ParseController(def.controller, ownController, d.size.z * d.scale.z,
                                               where + ".controller");
        } else if (!ownBarrier.is_null() || !ownController.is_null()) {
            Fail(where, "only obstacles carry barrier or controller data");
        }
        if (role == Role::pickup)
            d.item = ParseItem(d.kind, def.item, ownItem, where + ".item");
        else if (!ownItem.is_null())
            Fail(where, "only pickups carry item data");

        if (j.contains("children")) {
            const json& list =
                Array(j["children"], where + ".children", TrackLibrary::kMaxObjectsPerTemplate);
            for (size_t i = 0; i < list.size(); ++i)
                d.children.push_back(ParseObject(
                    list[i], where + ".children[" + std::to_string(i) + "]", theme, depth + 1));
        }
        return d;
    }

    static std::string DefaultName(TrackKind kind) {
        std::string n = kind.Name();
        n[0] = char(std::toupper(static_cast<unsigned char>(n[0])));
        return n;
    }

    // A line of pickups: from `from` to `to` every `step`, at height y (rising to yTo), with
    // an optional arc over an obstacle.
    TrackObjectDesc ParseCoinRow(const json& j, const std::string& where, const std::string& theme,
                                 size_t index) {
        Count(where);
        Keys(j, where,
             {"name", "kind", "lane", "x", "from", "to", "step", "y", "yTo", "arc", "item"});
        TrackObjectDesc row;
        row.kind = TrackKind::holder;
        row.theme = theme;
        row.name =
            j.contains("name") ? Str(j["name"], where + ".name") : "Row" + std::to_string(index);
        const TrackKind kind = j.contains("kind")
                                   ? FileKind(Str(j["kind"], where + ".kind"), where + ".kind")
                                   : TrackKind(TrackKind::coin);
        if (kind.role() != Role::pickup) Fail(where + ".kind", "a row holds pickups only");
        float x = 0;
        if (j.contains("lane")) x = float(Int(j["lane"], where + ".lane", -1, 1)) * kLaneWidth;
        if (j.contains("x")) x = Num(j["x"], where + ".x", -kMaxCoord, kMaxCoord);
        if (!j.contains("from") || !j.contains("to")) Fail(where, "needs from and to");
        const float from = Num(j["from"], where + ".from", -kMaxCoord, kMaxCoord);
        const float to = Num(j["to"], where + ".to", from, kMaxCoord);
        const float step = j.contains("step") ? Num(j["step"], where + ".step", 0.5f, 1000) : 3.0f;
        const float y = j.contains("y") ? Num(j["y"], where + ".y", -100, 1000) : 1.0f;
        const float yTo = j.contains("yTo") ? Num(j["yTo"], where + ".yTo", -100, 1000) : y;
        float arcZ = 0, arcLength = 0, arcHeight = 0;
        if (j.contains("arc")) {
            const json& a = j["arc"];
            Keys(a, where + ".arc", {"z", "length", "height"});
            if (!a.contains("z") || !a.contains("length") || !a.contains("height"))
                Fail(where + ".arc", "needs z, length and height");
            arcZ = Num(a["z"], where + ".arc.z", -kMaxCoord, kMaxCoord);
            arcLength = Num(a["length"], where + ".arc.length", 0.5f, 1000);
            arcHeight = Num(a["height"], where + ".arc.height", 0, 100);
        }
        const size_t n = size_t(std::floor((to - from) / step + 1e-4f)) + 1;
        if (n > kMaxRowCoins)
            Fail(where, "has more than " + std::to_string(kMaxRowCoins) + " pickups");
        static const KindDefaults kNoDefaults;
        auto kd = kinds.find(kind.Name());
        const KindDefaults& def = kd == kinds.end() ? kNoDefaults : kd->second;
        const json none;
        for (size_t i = 0; i < n; ++i) {
            Count(where);
            const float z = from + float(i) * step;
            const float t = to > from ? (z - from) / (to - from) : 0.0f;
            float cy = y + (yTo - y) * t;
            if (arcLength > 0) {
                const float u = (z - arcZ) / (arcLength * 0.5f);
                if (u > -1 && u < 1) cy += arcHeight * (1 - u * u);
            }
            TrackObjectDesc coin;
            coin.kind = kind;
            coin.name = DefaultName(kind) + std::to_string(i);
            coin.layer = "Default";
            coin.theme = theme;
            coin.position = {x, cy, z};
            coin.size = def.size;
            if (def.color) coin.color = *def.color;
            coin.item =
                ParseItem(kind, def.item, j.contains("item") ? j["item"] : none, where + ".item");
            row.children.push_back(std::move(coin));
        }
        return row;
    }

    // Reads one named list of a template. A missing list is simply empty, and the flag chooses
    // between coin rows and ordinary objects, which start at depth 0.
    std::vector<TrackObjectDesc> ParseList(const json& t, const char* key, const std::string& where,
                                           const std::string& theme, bool rows) {
        std::vector<TrackObjectDesc> out;
        if (!t.contains(key)) return out;
        const std::string w = where + "." + key;
        const json& list = Array(t[key], w, TrackLibrary::kMaxObjectsPerTemplate);
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string wi = w + "[" + std::to_string(i) + "]";
            out.push_back(rows ? ParseCoinRow(list[i], wi, theme, i)
                               : ParseObject(list[i], wi, theme, 0));
        }
        return out;
    }

    TrackTemplateDesc ParseTemplate(const json& own, std::string where0) {
        // Error messages should name the template by its code where possible, so the code is read
        // ahead of its check. That is why the type is tested here and the text cut to 16
        // characters.
        if (own.is_object() && own.contains("codeTerrain") && own["codeTerrain"].is_string())
            where0 = "templates." + own["codeTerrain"].get<std::string>().substr(0, 16);
        Keys(own, where0,
             {"codeTerrain", "layout", "theme", "lengthTerrain", "supportMenu", "listTerrainRan",
              "percentRan", "floor", "sideWalls", "decor", "ground", "containDisplays",
              "containInsteads", "coinDisplays", "coinInsteads", "objectTwoSide",
              "listObjectChilds"});
        if (!own.contains("codeTerrain")) Fail(where0, "needs a codeTerrain");
        TrackTemplateDesc d;
        d.codeTerrain = Code(own["codeTerrain"], where0 + ".codeTerrain");
        const std::string where = "templates." + d.codeTerrain;
        json t = json::object();
        if (own.contains("layout")) {
            d.layout = Str(own["layout"], where + ".layout");
            auto l = layouts.find(d.layout);
            if (l == layouts.end()) Fail(where + ".layout", "no layout named '" + d.layout + "'");
            // A layout may hold neither a code, nor a theme, nor another layout. So layouts cannot
            // be chained, and one layout can serve templates with different themes.
            Keys(l->second, "layouts." + d.layout,
                 {"lengthTerrain", "supportMenu", "listTerrainRan", "percentRan", "floor",
                  "sideWalls", "decor", "ground", "containDisplays", "containInsteads",
                  "coinDisplays", "coinInsteads", "objectTwoSide", "listObjectChilds"});
            t = l->second;
        }
        // The merge works on whole top-level fields. A template that gives its own containDisplays
        // replaces the layout's complete list and adds nothing to it; fields it does not name keep
        // the layout's value.
        for (auto it = own.begin(); it != own.end(); ++it) t[it.key()] = it.value();

        if (!t.contains("theme")) Fail(where, "needs a theme");
        d.theme = Str(t["theme"], where + ".theme");
        // The iterator is kept for GenerateDecor at the end. ParseTemplate does not change the
        // themes map, so it stays valid until then.
        auto theme = themes.find(d.theme);
        if (theme == themes.end()) Fail(where + ".theme", "no theme named '" + d.theme + "'");
        if (!t.contains("lengthTerrain")) Fail(where, "needs a lengthTerrain");
        d.lengthTerrain = Num(t["lengthTerrain"], where + ".lengthTerrain", 1, 1000);
        if (t.contains("supportMenu"))
            d.supportMenu = Bool(t["supportMenu"], where + ".supportMenu");
        if (t.contains("percentRan"))
            d.percentRan = Int(t["percentRan"], where + ".percentRan", 0, 100);
        if (t.contains("listTerrainRan")) {
            // Only the form of the codes is checked here, because a code may belong to a template
            // further down the list. LoadText checks that they exist once the templates are all
            // read.
            const json& ran =
                Array(t["listTerrainRan"], where + ".listTerrainRan", kMaxListEntries);
            for (size_t i = 0; i < ran.size(); ++i)
                d.listTerrainRan.push_back(
                    Code(ran[i], where + ".listTerrainRan[" + std::to_string(i) + "]"));
        }
        // The object limit holds per template, so the count starts again before the first object
        // of this one.
        objectCount = 0;
        // The built-in parts are on unless switched off, so a template without these fields gets a
        // floor, side walls and the theme's decoration. Floor and walls take six objects of the
        // budget: one floor, three rails and two walls.
        const bool floor = !t.contains("floor") || Bool(t["floor"], where + ".floor");
        const bool walls = !t.contains("sideWalls") || Bool(t["sideWalls"], where + ".sideWalls");
        const bool decor = !t.contains("decor") || Bool(t["decor"], where + ".decor");
        const float L = d.lengthTerrain;
        // The parts are written as JSON and sent through ParseObject, so kind defaults, theme
        // colours and checks apply to them as to content from the file. The floor is 3 thick and
        // centred at -1.5, which puts its top at height 0; the rails reach from there to 0.1.
        if (floor) {
            d.ground.push_back(ParseObject(
                // Thick enough that a roll's fast drop at top speed cannot step through it.
                {{"kind", "floor"}, {"name", "Floor"}, {"size", {22, 3, L}}, {"y", -1.5}},
                where + ".floor", d.theme, 0));
            for (int l = -1; l <= 1; ++l)
                d.ground.push_back(ParseObject({{"kind", "rail"},
                                                {"name", "Rail" + std::to_string(l + 1)},
                                                {"lane", l},
                                                {"size", {3, 0.1, L}},
                                                {"y", 0.05}},
                                               where + ".floor", d.theme, 0));
        }
        if (walls)
            for (const char* side : {"wallLeft", "wallRight"})
                d.ground.push_back(
                    ParseObject({{"kind", side},
                                 {"x", std::string(side) == "wallLeft" ? -kWallX : kWallX},
                                 {"z", 0},
                                 {"size", {1, 2.5, L}},
                                 {"y", 1.25}},
                                where + ".sideWalls", d.theme, 0));
        // The template's own ground objects are added after the built-in ones, so they extend the
        // floor and do not replace it.
        auto ground = ParseList(t, "ground", where, d.theme, false);
        d.ground.insert(d.ground.end(), ground.begin(), ground.end());
        d.containDisplays = ParseList(t, "containDisplays", where, d.theme, false);
        d.containInsteads = ParseList(t, "containInsteads", where, d.theme, false);
        d.coinDisplays = ParseList(t, "coinDisplays", where, d.theme, true);
        d.coinInsteads = ParseList(t, "coinInsteads", where, d.theme, true);
        d.objectTwoSide = ParseList(t, "objectTwoSide", where, d.theme, false);
        d.listObjectChilds = ParseList(t, "listObjectChilds", where, d.theme, false);
        // Runs last because it adds to objectTwoSide, which the line reading that list would
        // otherwise overwrite. The generated objects count toward the same limit as the written
        // ones.
        if (decor) GenerateDecor(d, theme->second, where);
        return d;
    }

    // Applies each scatter rule of the theme along the segment. The draws depend on the template's
    // code, the rule's place in the list, the position and the side, so reordering the rules in a
    // theme changes how its segments look.
    void GenerateDecor(TrackTemplateDesc& d, const Theme& theme, const std::string& where) {
        const float L = d.lengthTerrain;
        for (size_t r = 0; r < theme.decor.size(); ++r) {
            const ThemeDecor& rule = theme.decor[r];
            int i = 0;
            // Starts at the rear end plus the offset and stops just short of the front end. With
            // length 60, offset 0 and a spacing of 10 there are six positions, from -30 to 20.
            // Position 30 is left out because it coincides with -30 of the next segment, where an
            // object would stand twice.
            for (float z = -0.5f * L + rule.offset; z < 0.5f * L - 1e-3f; z += rule.every, ++i) {
                for (int side : {-1, 1}) {
                    if (rule.sides != 0 && rule.sides != side) continue;
                    Count(where + ".decor");
                    // Picks a value within the range. The last number keeps the draws for one
                    // object apart: 0 is the distance, 1 to 3 are the size and 4 is the colour.
                    // The left side uses even numbers and the right side odd ones, so the two
                    // sides do not mirror each other.
                    auto draw = [&](int k, platform::Vec2 range) {
                        return range.x + (range.y - range.x) *
                                             Hash01(d.codeTerrain, int(r), i * 2 + (side > 0), k);
                    };
                    TrackObjectDesc o;
                    o.kind = rule.kind;
                    // Kind, rule number, side and position together keep generated names apart:
                    // the fourth building on the left from the first rule is Building0L3.
                    o.name = DefaultName(rule.kind) + std::to_string(r) + (side < 0 ? "L" : "R") +
                             std::to_string(i);
                    o.theme = d.theme;
                    o.size = {draw(1, rule.width), draw(2, rule.height), draw(3, rule.depth)};
                    o.position = {float(side) * draw(0, rule.x), rule.y ? *rule.y : o.size.y * 0.5f,
                                  z};
                    // The draw is below 1, so multiplying by the number of colours gives a valid
                    // index: with 4 colours, 0.6 gives 2. The remainder keeps the index in range
                    // even if rounding were to reach the upper end.
                    if (!rule.colors.empty())
                        o.color = rule.colors[size_t(Hash01(d.codeTerrain, int(r),
                                                            i * 2 + (side > 0), 4) *
                                                     float(rule.colors.size())) %
                                              rule.colors.size()];
                    d.objectTwoSide.push_back(std::move(o));
                }
            }
        }
    }
};

// Adds the path of each object in the list and of its descendants, built from the object names.
// Equal paths fall together in the set, which is enough for asking whether a target exists.
void CollectPaths(const std::vector<TrackObjectDesc>& list, const std::string& prefix,
                  std::set<std::string>& out) {
    for (const auto& o : list) {
        const std::string path = prefix.empty() ? o.name : prefix + "/" + o.name;
        out.insert(path);
        CollectPaths(o.children, path, out);
    }
}

// Visits parents before their children. The function object is passed on by reference, so state it
// holds is shared across the whole walk.
template <class F>
void ForEachObject(const std::vector<TrackObjectDesc>& list, F&& f) {
    for (const auto& o : list) {
        f(o);
        ForEachObject(o.children, f);
    }
}

// The prefixes must match the holder names used in MakePrefab, and the two lists without a prefix
// are the ones built directly under the root there. If either side changes alone, links that pass
// this check would no longer be found when the segment is built.
std::set<std::string> TemplatePaths(const TrackTemplateDesc& d) {
    std::set<std::string> paths;
    CollectPaths(d.ground, "", paths);
    CollectPaths(d.listObjectChilds, "", paths);
    CollectPaths(d.containDisplays, "ContainDisplays", paths);
    CollectPaths(d.containInsteads, "ContainInsteads", paths);
    CollectPaths(d.coinDisplays, "CoinDisplays", paths);
    CollectPaths(d.coinInsteads, "CoinInsteads", paths);
    CollectPaths(d.objectTwoSide, "ObjectTwoSide", paths);
    return paths;
}

// Success shows in `error` staying empty and not in the returned text, since an empty file also
// gives an empty text.
std::string ReadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return {};
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // The size is checked before memory is reserved for the text. A negative size means that the
    // position could not be determined.
    if (size < 0 || size_t(size) > TrackLibrary::kMaxFileBytes) {
        error = path + ": larger than " + std::to_string(TrackLibrary::kMaxFileBytes) + " bytes";
        return {};
    }
    in.seekg(0);
    std::string text(size_t(size), '\0');
    in.read(text.data(), size);
    return text;
}

// Checks the size again because LoadText can be called with text that did not pass through
// ReadFile. JSON errors become LoadError with the file name in front, a form that LoadText
// recognises.
json Parse(const std::string& text, const std::string& name) {
    if (text.size() > TrackLibrary::kMaxFileBytes)
        throw LoadError(name + ": larger than " + std::to_string(TrackLibrary::kMaxFileBytes) +
                        " bytes");
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw LoadError(name + ": not valid JSON (" + std::string(e.what()) + ")");
    }
}

}  // namespace

// Returns an empty string on success and a message otherwise. Both files are read before LoadText
// runs, so if one cannot be read the content loaded earlier stays in place.
std::string TrackLibrary::Load(const std::string& dir) {
    std::string error;
    const std::string segments = ReadFile(dir + "/" + kSegmentsFile, error);
    if (!error.empty()) return error;
    const std::string scenes = ReadFile(dir + "/" + kScenesFile, error);
    if (!error.empty()) return error;
    return LoadText(segments, scenes, dir + "/" + kSegmentsFile, dir + "/" + kScenesFile);
}

std::string TrackLibrary::LoadText(const std::string& segmentsText, const std::string& scenesText,
                                   const std::string& segmentsName, const std::string& scenesName) {
    // The old content goes first, and the new content is gathered in local variables that are
    // moved in at the end. After a failure the library is therefore empty, not half filled or
    // still holding the previous content.
    templates_.clear();
    scenes_.clear();
    themes_.clear();
    tuning_ = {};
    std::vector<TrackTemplateDesc> templates;
    std::vector<TrackSceneDesc> scenes;
    TrackTuning tuning;
    Parser parser;
    std::string file = segmentsName;
    try {
        const json seg = Parse(segmentsText, segmentsName);
        Keys(seg, "top level", {"version", "kinds", "themes", "layouts", "templates"});
        // The order follows the dependencies: templates look up kinds, themes and layouts while
        // they are parsed. Themes are required because each template has to name one, whereas
        // kinds and layouts may be missing.
        if (seg.contains("kinds")) parser.ParseKinds(seg["kinds"]);
        if (!seg.contains("themes")) Fail("top level", "needs themes");
        parser.ParseThemes(seg["themes"]);
        if (seg.contains("layouts")) parser.ParseLayouts(seg["layouts"]);
        if (!seg.contains("templates")) Fail("top level", "needs templates");
        const json& list = Array(seg["templates"], "templates", kMaxTemplates);
        std::set<std::string> codes;
        for (size_t i = 0; i < list.size(); ++i) {
            TrackTemplateDesc d =
                parser.ParseTemplate(list[i], "templates[" + std::to_string(i) + "]");
            // Codes must be unique because FindTemplate returns the first match, which would leave
            // a second template with the same code out of reach.
            if (!codes.insert(d.codeTerrain).second)
                Fail("templates." + d.codeTerrain, "the code is used twice");
            templates.push_back(std::move(d));
        }
        // A second pass, since substitution codes may refer to templates that come later in the
        // list. It runs before `file` is switched, so its errors are reported against the segments
        // file.
        for (const auto& d : templates) {
            for (const auto& code : d.listTerrainRan)
                if (!codes.count(code))
                    Fail("templates." + d.codeTerrain + ".listTerrainRan",
                         "no template has the code '" + code + "'");
            const std::set<std::string> paths = TemplatePaths(d);
            auto checkOther = [&](const TrackObjectDesc& o) {
                // An object has either a controller or an item, so one link at most has to be
                // checked. An empty link means that no other object is involved.
                std::string other = o.controller ? o.controller->objectOther
                                    : o.item     ? o.item->objectOther
                                                 : "";
                if (!other.empty() && !paths.count(other))
                    Fail("templates." + d.codeTerrain + " " + o.name,
                         "objectOther '" + other + "' is not an object of the segment");
            };
            for (auto* l : {&d.containDisplays, &d.containInsteads, &d.listObjectChilds,
                            &d.coinDisplays, &d.coinInsteads})
                ForEachObject(*l, checkOther);
        }

        // From here on the catch blocks name the scenes file.
        file = scenesName;
        const json sc = Parse(scenesText, scenesName);
        Keys(sc, "top level", {"version", "controller", "scenes"});
        // The tuning is read before the scenes because the minimum number of codes per scene
        // depends on it.
        if (sc.contains("controller")) {
            const json& c = sc["controller"];
            Keys(c, "controller",
                 {"maxShowTerrainFront", "maxShowTerrainBack", "numEditSpeed", "pointBySpeed",
                  "timeChangeSpeed", "stepSpeedMove", "destanShowMore"});
            if (c.contains("maxShowTerrainFront"))
                tuning.maxShowTerrainFront =
                    Int(c["maxShowTerrainFront"], "controller.maxShowTerrainFront", 1, 16);
            if (c.contains("maxShowTerrainBack"))
                tuning.maxShowTerrainBack =
                    Int(c["maxShowTerrainBack"], "controller.maxShowTerrainBack", 1, 16);
            if (c.contains("numEditSpeed"))
                tuning.numEditSpeed =
                    Num(c["numEditSpeed"], "controller.numEditSpeed", 0.01f, 1000);
            if (c.contains("pointBySpeed"))
                tuning.pointBySpeed = Num(c["pointBySpeed"], "controller.pointBySpeed", 0, 1000);
            if (c.contains("timeChangeSpeed"))
                tuning.timeChangeSpeed =
                    Num(c["timeChangeSpeed"], "controller.timeChangeSpeed", 0.05f, 3600);
            if (c.contains("stepSpeedMove"))
                tuning.stepSpeedMove = Num(c["stepSpeedMove"], "controller.stepSpeedMove", 0, 10);
            if (c.contains("destanShowMore"))
                tuning.destanShowMore =
                    Num(c["destanShowMore"], "controller.destanShowMore", 0, 1000);
        }
        if (!sc.contains("scenes")) Fail("top level", "needs scenes");
        const json& sl = Array(sc["scenes"], "scenes", kMaxScenes);
        bool anyNormal = false;
        for (size_t i = 0; i < sl.size(); ++i) {
            // Errors name the scene by its index until its name is known, and by its name from
            // then on.
            std::string where = "scenes[" + std::to_string(i) + "]";
            Keys(sl[i], where, {"name", "theme", "bonus", "codes"});
            TrackSceneDesc s;
            if (sl[i].contains("name")) {
                s.name = Str(sl[i]["name"], where + ".name");
                where = "scenes." + s.name;
            }
            if (sl[i].contains("theme")) {
                s.theme = Str(sl[i]["theme"], where + ".theme");
                if (!parser.themes.count(s.theme))
                    Fail(where + ".theme", "no theme named '" + s.theme + "'");
            }
            if (sl[i].contains("bonus")) s.bonus = Bool(sl[i]["bonus"], where + ".bonus");
            if (!sl[i].contains("codes")) Fail(where, "needs codes");
            const json& cl = Array(sl[i]["codes"], where + ".codes", kMaxCodesPerScene);
            for (size_t k = 0; k < cl.size(); ++k) {
                const std::string code = Code(cl[k], where + ".codes[" + std::to_string(k) + "]");
                if (!codes.count(code))
                    Fail(where + ".codes[" + std::to_string(k) + "]",
                         "no template has the code '" + code + "'");
                s.codes.push_back(code);
            }
            // The natural segment of a new position must never be one still shown.
            const size_t shown = s.bonus ? size_t(tuning.maxShowTerrainBack) + 1
                                         : size_t(tuning.maxShowTerrainFront);
            // The count has to exceed the number shown, not just equal it. With
            // maxShowTerrainFront at 5 a normal scene needs at least 6 codes; with
            // maxShowTerrainBack at 2 a bonus scene shows 3 and needs at least 4.
            if (s.codes.size() <= shown)
                Fail(where + ".codes", "needs more than " + std::to_string(shown) +
                                           " codes, the row shows that many");
            anyNormal = anyNormal || !s.bonus;
            scenes.push_back(std::move(s));
        }
        if (!anyNormal) Fail("scenes", "needs at least one normal scene");
    } catch (const LoadError& e) {
        // Errors from Parse already begin with the file name, while those from Fail begin with a
        // place inside the file. The name is added only where it is missing, so it does not appear
        // twice.
        const std::string what = e.what();
        return what.rfind(file, 0) == 0 ? what : file + ": " + what;
    } catch (const std::exception& e) {
        return file + ": " + e.what();
    }
    // Reached only when nothing was thrown, so templates, scenes, tuning and themes change
    // together.
    templates_ = std::move(templates);
    scenes_ = std::move(scenes);
    tuning_ = tuning;
    // Only the description part of a theme is kept. The scatter rules have done their work by now:
    // their objects are already part of the templates.
    for (auto& [name, theme] : parser.themes) themes_[name] = theme.desc;
    return {};
}

// The pointer leads into the library's own list, so a later load makes it invalid. An unknown code
// gives null.
const TrackTemplateDesc* TrackLibrary::FindTemplate(const std::string& code) const {
    for (const auto& t : templates_)
        if (t.codeTerrain == code) return &t;
    return nullptr;
}

namespace {

int LayerIndex(const std::string& name) {
    const int layer = platform::Layers::NameToLayer(name);
    if (layer >= 0) return layer;
    // The flag is shared by all layer names, so just the first missing one is reported and the log
    // is not filled with a line per object.
    static bool warned = false;
    if (!warned) {
        warned = true;
        platform::Log::Get().warn("layer '{}' is not defined; track objects stay on Default", name);
    }
    return platform::Layers::kDefault;
}

// A link to be set later. The path is relative to the segment's root, and its target may be built
// after the owner, so the link cannot be resolved on the spot.
struct PendingOther {
    GameObject* owner;
    std::string path;
};

GameObject* BuildObject(const TrackObjectDesc& d, GameObject* parent,
                        std::vector<PendingOther>& pending) {
    GameObject* go = GameObject::Create(d.name, &parent->transform());
    auto& t = go->transform();
    t.SetLocalPosition(d.position);
    t.SetLocalEulerAngles(d.rotation);
    t.SetLocalScale(d.scale);
    go->SetLayer(LayerIndex(d.layer));
    if (d.barrier) {
        auto* b = go->AddComponent<BarrierInformation>();
        b->supportSkis = d.barrier->supportSkis;
        b->typeBarrier = d.barrier->typeBarrier;
        b->typeFalling = d.barrier->typeFalling;
        b->isWallLeft = d.barrier->isWallLeft;
        b->isWallRight = d.barrier->isWallRight;
        b->neverDestroy = d.barrier->neverDestroy;
    }
    if (d.controller) {
        auto* c = go->AddComponent<BarrierController>();
        c->lengthBarrier = d.controller->lengthBarrier;
        c->percentShow = d.controller->percentShow;
        c->speedMove = d.controller->speedMove;
        c->farMoreHide = d.controller->farMoreHide;
        c->percentPlay = d.controller->percentPlay;
        c->distancePlay = d.controller->distancePlay;
        if (!d.controller->objectOther.empty()) pending.push_back({go, d.controller->objectOther});
    }
    if (d.item) {
        auto* i = go->AddComponent<ItemInformation>();
        i->typeItem = d.item->typeItem;
        i->percentShow = d.item->percentShow;
        i->speedRotate = d.item->speedRotate;
        i->heightItem = d.item->heightItem;
        if (!d.item->objectOther.empty()) pending.push_back({go, d.item->objectOther});
    }
    // The bonus road's floor panels that drop under the runner.
    if (d.kind == TrackKind::trapPanel) go->AddComponent<BonusRoadDown>();
    TrackDecoration::Apply(go, d);
    for (const auto& child : d.children) BuildObject(child, go, pending);
    return go;
}

GameObject* BuildHolder(const char* name, const std::vector<TrackObjectDesc>& list,
                        GameObject* root, const std::string& theme,
                        std::vector<PendingOther>& pending) {
    if (list.empty()) return nullptr;
    TrackObjectDesc holder;
    holder.kind = TrackKind::holder;
    holder.name = name;
    holder.theme = theme;
    holder.size = Vec3(0);
    GameObject* go = BuildObject(holder, root, pending);
    for (const auto& o : list) BuildObject(o, go, pending);
    return go;
}

}  // namespace

platform::Prefab TrackLibrary::MakePrefab(const TrackTemplateDesc& desc) const {
    auto d = std::make_shared<const TrackTemplateDesc>(desc);
    return platform::Prefab(desc.codeTerrain, [d](platform::Transform* parent) {
        GameObject* root = GameObject::Create(d->codeTerrain, parent);
        auto* info = root->AddComponent<TerrainInformation>();
        info->codeTerrain = d->codeTerrain;
        info->lengthTerrain = d->lengthTerrain;
        info->listTerrainRan = d->listTerrainRan;
        info->percentRan = d->percentRan;
        info->supportMenu = d->supportMenu;
        if (TrackDecoration::current()) {
            TrackObjectDesc self;
            self.kind = TrackKind::segment;
            self.name = d->codeTerrain;
            self.theme = d->theme;
            self.size = Vec3(2 * kWallX, 0, d->lengthTerrain);
            TrackDecoration::Apply(root, self);
        }
        std::vector<PendingOther> pending;
        for (const auto& o : d->ground) BuildObject(o, root, pending);
        info->objectTwoSide =
            BuildHolder("ObjectTwoSide", d->objectTwoSide, root, d->theme, pending);
        info->containDisplays =
            BuildHolder("ContainDisplays", d->containDisplays, root, d->theme, pending);
        info->containInsteads =
            BuildHolder("ContainInsteads", d->containInsteads, root, d->theme, pending);
        info->coinDisplays = BuildHolder("CoinDisplays", d->coinDisplays, root, d->theme, pending);
        info->coinInsteads = BuildHolder("CoinInsteads", d->coinInsteads, root, d->theme, pending);
        for (const auto& o : d->listObjectChilds)
            info->listObjectChilds.push_back(BuildObject(o, root, pending));
        for (const auto& p : pending) {
            platform::Transform* target = root->transform().Find(p.path);
            GameObject* other = target ? target->gameObject() : nullptr;
            if (auto* c = p.owner->GetComponent<BarrierController>()) c->objectOther = other;
            if (auto* i = p.owner->GetComponent<ItemInformation>()) i->objectOther = other;
        }
        return root;
    });
}

// Replaces the pool's lists, so calling it again does not add entries twice. Scenes keep their
// order, because FillController passes out positions in this list as scene indices; both calls
// should follow the same load.
void TrackLibrary::FillPool(CreatePoolTerrains& pool) const {
    pool.listTypeTerrain.clear();
    for (const auto& t : templates_) pool.listTypeTerrain.push_back({t.codeTerrain, MakePrefab(t)});
    pool.listSceneTerrain.clear();
    for (const auto& s : scenes_) pool.listSceneTerrain.push_back({s.codes});
}

void TrackLibrary::FillController(TerrainController& c) const {
    c.listIndexScenesNormal.clear();
    c.listIndexScenesBonus.clear();
    // Sorts the scene positions into normal and bonus ones. The numbers count through all scenes
    // together, so with scenes normal, bonus, normal the lists hold 0, 2 and 1.
    for (size_t i = 0; i < scenes_.size(); ++i)
        (scenes_[i].bonus ? c.listIndexScenesBonus : c.listIndexScenesNormal).push_back(int(i));
    // The origin fields receive the same start values as the working ones, so the two pairs agree
    // after the fill.
    c.maxShowTerrainFront = c.originMaxShowFront = tuning_.maxShowTerrainFront;
    c.maxShowTerrainBack = c.originMaxShowBack = tuning_.maxShowTerrainBack;
    c.numEditSpeed = tuning_.numEditSpeed;
    c.pointBySpeed = tuning_.pointBySpeed;
    c.timeChangeSpeed = tuning_.timeChangeSpeed;
    c.stepSpeedMove = tuning_.stepSpeedMove;
    c.destanShowMore = tuning_.destanShowMore;
}

namespace {

// What a runner has to do in the obstacle's lane: nothing, jump over it, roll under it, or be in
// another lane.
enum class Need { free, jump, roll, block };

struct Placed {
    TrackKind kind;
    int lane;
    float near, far;
    Need need;
    Vec3 centre, size;
    float speedMove = 0;  // z per physics step at speed 1 (negative: toward the runner)
};

// Obstacles a runner meets (shown when the segment is placed), in segment coordinates.
std::vector<Placed> Obstacles(const TrackTemplateDesc& d) {
    std::vector<Placed> out;
    std::function<void(const std::vector<TrackObjectDesc>&, Vec3, float)> walk =
        [&](const auto& list, Vec3 base, float groupMove) {
            for (const auto& o : list) {
                const Vec3 p = base + o.position;
                const float move = o.controller && o.controller->speedMove != 0
                                       ? o.controller->speedMove
                                       : groupMove;
                if (o.barrier && o.kind != TrackKind::wallLeft && o.kind != TrackKind::wallRight) {
                    const float lanePos = p.x / kLaneWidth;
                    const int lane = int(std::lround(lanePos));
                    if (std::fabs(lanePos - float(lane)) * kLaneWidth <= 1.5f && lane >= -1 &&
                        lane <= 1) {
                        const float half = 0.5f * o.size.z * o.scale.z;
                        Need need = Need::block;
                        if (o.kind == TrackKind::barrierLow) need = Need::jump;
                        if (o.kind == TrackKind::barrierHigh) need = Need::roll;
                        if (o.kind == TrackKind::trainRamp) need = Need::free;
                        out.push_back({o.kind, lane, p.z - half, p.z + half, need, p,
                                       o.size * o.scale, move});
                    }
                }
                walk(o.children, p, move);
            }
        };
    walk(d.containDisplays, Vec3(0), 0);
    walk(d.listObjectChilds, Vec3(0), 0);
    // A train reached by a ramp that ends at its near end is run over, not dodged.
    for (auto& train : out)
        if (train.kind == TrackKind::train)
            for (const auto& ramp : out)
                if (ramp.kind == TrackKind::trainRamp && ramp.lane == train.lane &&
                    std::fabs(ramp.far - train.near) <= 0.5f)
                    train.need = Need::free;
    return out;
}

// Pickups the runner can reach on its way (shown when the segment is placed).
std::vector<Vec3> Pickups(const TrackTemplateDesc& d) {
    std::vector<Vec3> out;
    std::function<void(const std::vector<TrackObjectDesc>&, Vec3)> walk = [&](const auto& list,
                                                                              Vec3 base) {
        for (const auto& o : list) {
            const Vec3 p = base + o.position;
            if (o.kind == TrackKind::coin || o.kind == TrackKind::key ||
                o.kind == TrackKind::powerUp)
                out.push_back(p);
            walk(o.children, p);
        }
    };
    walk(d.containDisplays, Vec3(0));
    walk(d.coinDisplays, Vec3(0));
    walk(d.listObjectChilds, Vec3(0));
    return out;
}

// Whether a point lies inside an obstacle; a ramp is a wedge rising toward +z.
bool Inside(const Placed& o, Vec3 p) {
    if (std::fabs(p.x - o.centre.x) >= 0.5f * o.size.x || p.z <= o.near || p.z >= o.far)
        return false;
    const float bottom = o.centre.y - 0.5f * o.size.y;
    float top = bottom + o.size.y;
    if (o.kind == TrackKind::trainRamp) top = bottom + o.size.y * (p.z - o.near) / (o.far - o.near);
    return p.y > bottom && p.y < top;
}

}  // namespace

int TrackLibrary::CountObstacles(const TrackTemplateDesc& desc) {
    int n = 0;
    for (const auto& o : Obstacles(desc))
        if (o.kind != TrackKind::trainRamp) ++n;
    return n;
}

namespace {

// One runner state on the way through a row: its lane, what it is doing since when, and
// when it made its last gesture (times in steps).
struct Way {
    // During a lane change this is already the target lane; the lane being left is kept in `from`.
    int lane;
    int action;  // 0 running, 1 jumping, 2 rolling, 3 changing lane from `from`
    int since;
    int from;
    // Kept apart from `since`, because the pause between gestures is measured from the last
    // gesture even when its action has ended.
    int lastGesture;
};

}  // namespace

// Searches for a way through each pair of neighbouring segments by following all runner states
// step by step: a state splits when a gesture is possible and disappears when it hits something.
// If no state is left, the pair is reported. The result is empty when each pair has a way through.
// The speed must be above zero, since times are found by dividing by it.
std::vector<std::string> TrackLibrary::CheckRows(float maxSpeedGame,
                                                 const RunnerTimings& rt) const {
    std::vector<std::string> problems;
    const float v = tuning_.numEditSpeed * maxSpeedGame;
    constexpr float dt = 0.025f;
    // Times become whole steps of 0.025 s, so 0.3 s is 12 steps.
    auto steps = [&](float seconds) { return int(std::lround(seconds / dt)); };
    const int laneSteps = steps(rt.laneChange), reactionSteps = steps(rt.reaction);
    for (const auto& scene : scenes_) {
        if (scene.bonus || scene.codes.empty()) continue;
        const size_t n = scene.codes.size();
        for (size_t i = 0; i < n; ++i) {
            // The code at each of the two places, or any of its substitutions.
            auto choices = [&](const std::string& code) {
                // The template comes first, followed by those that may replace it. A code that is
                // not found gives an empty list, and the loops below then have nothing to check.
                std::vector<const TrackTemplateDesc*> out;
                if (const auto* t = FindTemplate(code)) {
                    out.push_back(t);
                    for (const auto& alt : t->listTerrainRan)
                        if (const auto* a = FindTemplate(alt)) out.push_back(a);
                }
                return out;
            };
            // The last code is paired with the first, so the join where the scene repeats is
            // covered too. With two alternatives for each place, the template and one substitute,
            // four pairs are tested.
            for (const auto* a : choices(scene.codes[i]))
                for (const auto* b : choices(scene.codes[(i + 1) % n])) {
                    // Both segments along z, the runner starting at the rear of the first.
                    std::vector<Placed> obstacles;
                    for (auto o : Obstacles(*a)) obstacles.push_back(o);
                    // The distance between the two centres. Lengths 60 and 40 give 50, so the
                    // second segment begins at 50 - 20 = 30, exactly where the first one ends.
                    const float shift = 0.5f * a->lengthTerrain + 0.5f * b->lengthTerrain;
                    for (auto o : Obstacles(*b)) {
                        o.near += shift, o.far += shift;
                        obstacles.push_back(o);
                    }
                    const float start = -0.5f * a->lengthTerrain;
                    const float length = a->lengthTerrain + b->lengthTerrain;
                    const int total = steps(length / v);
                    // In the way at step k for a runner in that lane doing that.
                    // The rear of the first segment is the previous row's end, checked with
                    // it; the runner comes in on any lane with a reaction window in hand.
                    const int skip = reactionSteps;
                    // Tells whether a runner in the given lane, doing what `w` says, touches an
                    // obstacle at step k. The lane is passed separately because a runner changing
                    // lanes is still in the old one for a while.
                    auto hit = [&](int lane, const Way& w, int k) {
                        if (k < skip) return false;
                        const float t = float(k) * dt;
                        const float z = start + v * t;
                        for (const auto& o : obstacles) {
                            if (o.lane != lane || o.need == Need::free) continue;
                            // A train driving toward the runner closes in faster.
                            const float dz =
                                o.speedMove < 0 ? -o.speedMove * maxSpeedGame / 0.02f * t : 0.0f;
                            // The runner reaches 0.6 units to either side of its position. An
                            // obstacle from 10 to 11 is thus in the way while z lies between 9.4
                            // and 11.6. A group moving at -0.1 per physics step comes 5 units
                            // closer per second at a maxSpeedGame of 1, because 0.1 / 0.02 = 5.
                            if (z + 0.6f < o.near - dz || z - 0.6f > o.far - dz) continue;
                            // A jump clears an obstacle only inside its time window, so both a
                            // late and an early take-off can fail. A roll clears from its first
                            // step until its window ends. Because this is tested at each step, the
                            // window has to cover the whole passage.
                            const float in = float(k - w.since) * dt;
                            if (o.need == Need::jump && w.action == 1 && in >= rt.jumpClearFrom &&
                                in <= rt.jumpClearTo)
                                continue;
                            if (o.need == Need::roll && w.action == 2 && in <= rt.rollClearTo)
                                continue;
                            return true;
                        }
                        return false;
                    };
                    // One running state per lane. Setting the last gesture a full reaction time
                    // before step 0 allows a gesture on the first step.
                    std::vector<Way> ways;
                    for (int lane = -1; lane <= 1; ++lane)
                        ways.push_back({lane, 0, 0, lane, -reactionSteps});
                    int reached = 0;
                    for (int k = 1; k <= total && !ways.empty(); ++k) {
                        std::vector<Way> next;
                        // Adds a state for this step unless it hits something or matches one
                        // already there. Up to half of a lane change the runner counts as being in
                        // the old lane: with 8 steps, steps 0 to 3 test the old lane and later
                        // ones the new. Pauses are compared only up to the reaction time, since
                        // longer ones make no difference, and this keeps the number of states from
                        // growing without limit.
                        auto keep = [&](Way w) {
                            const bool inLane = w.action != 3 || k - w.since >= laneSteps / 2;
                            const int lane = inLane ? w.lane : w.from;
                            if (hit(lane, w, k)) return;
                            // One state per lane, action and timing is enough.
                            for (const auto& o : next)
                                if (o.lane == w.lane && o.action == w.action &&
                                    o.since == w.since && o.from == w.from &&
                                    std::min(k - o.lastGesture, reactionSteps) ==
                                        std::min(k - w.lastGesture, reactionSteps))
                                    return;
                            next.push_back(w);
                        };
                        for (Way w : ways) {
                            // Actions run out.
                            const int in = k - w.since;
                            // A jump lasts 0.1 s beyond the time in which it clears obstacles.
                            // During that rest the runner is still in the jump but is no longer
                            // spared by hit.
                            if ((w.action == 1 && float(in) * dt > rt.jumpClearTo + 0.1f) ||
                                (w.action == 2 && float(in) * dt > rt.rollClearTo) ||
                                (w.action == 3 && in >= laneSteps))
                                w.action = 0, w.from = w.lane;
                            // Going on without a new gesture is one of the choices, and it is
                            // tried for each state before the gestures below.
                            keep(w);
                            // A jump or a roll may be cut short by the next gesture; a lane
                            // change runs to its end.
                            if (w.action == 3 || k - w.lastGesture < reactionSteps) continue;
                            keep({w.lane, 1, k, w.lane, k});
                            keep({w.lane, 2, k, w.lane, k});
                            for (int d : {-1, 1})
                                if (w.lane + d >= -1 && w.lane + d <= 1)
                                    keep({w.lane + d, 3, k, w.lane, k});
                        }
                        ways = std::move(next);
                        // Remembers the last step with a surviving state, so the message can say
                        // how far the runner got. The z in that message is in the coordinates of
                        // the first segment.
                        if (!ways.empty()) reached = k;
                    }
                    if (ways.empty())
                        problems.push_back(scene.name + ": " + a->codeTerrain + ", " +
                                           b->codeTerrain + ": no way through after " +
                                           std::to_string(float(reached) * dt) + " s (z " +
                                           std::to_string(start + v * float(reached) * dt) + ")");
                }
        }
    }
    return problems;
}

std::vector<std::string> TrackLibrary::CheckFairness(float maxSpeedGame) const {
    std::vector<std::string> problems;
    // Two gestures are never needed within 0.3 s at top speed; the gap is split between the
    // two ends of a segment so that it also holds across the joint with any neighbour.
    const float topSpeed = tuning_.numEditSpeed * maxSpeedGame;
    const float gap = 0.3f * topSpeed;
    const float rearMargin = gap / 3, frontMargin = gap - rearMargin;
    float shortest = 1e9f;
    for (const auto& t : templates_) shortest = std::min(shortest, t.lengthTerrain);
    if (!templates_.empty() && float(tuning_.maxShowTerrainFront - 1) * shortest < 0.8f * topSpeed)
        problems.push_back("the row shows less than 0.8 s of track ahead at top speed");

    for (const auto& t : templates_) {
        const std::string name = t.codeTerrain + ": ";
        const float L = t.lengthTerrain;
        const auto obstacles = Obstacles(t);
        for (const auto& o : obstacles) {
            if (o.far > 0.5f * L + 1e-3f || o.near < -0.5f * L - 1e-3f)
                problems.push_back(name + o.kind.Name() + " sticks out of the segment");
            if (o.need != Need::free && o.kind != TrackKind::train &&
                (o.near < -0.5f * L + rearMargin - 1e-3f ||
                 o.near > 0.5f * L - frontMargin + 1e-3f))
                problems.push_back(name + o.kind.Name() + " at " + std::to_string(o.near) +
                                   " is too near an end of the segment");
            if (o.kind == TrackKind::train && o.need != Need::free &&
                o.near < -0.5f * L + rearMargin - 1e-3f)
                problems.push_back(name + "train starts too near the rear end");
            if (t.supportMenu && o.lane == 0 && o.near < -0.5f * L + 30)
                problems.push_back(name + o.kind.Name() +
                                   " stands in the middle lane within 30 units of the start");
        }
        for (const Vec3& p : Pickups(t))
            for (const auto& o : obstacles)
                if (Inside(o, p)) {
                    problems.push_back(name + "a pickup at z " + std::to_string(p.z) +
                                       " sits inside a " + o.kind.Name());
                    break;
                }
        // Every point of the segment: at least one lane passable with one gesture, and never
        // all three lanes taken by obstacles that want different gestures.
        for (float z = -0.5f * L; z <= 0.5f * L; z += 0.25f) {
            Need lanes[3] = {Need::free, Need::free, Need::free};
            for (const auto& o : obstacles)
                if (z >= o.near && z <= o.far) {
                    Need& n = lanes[o.lane + 1];
                    if (o.need == Need::block || n == Need::free)
                        n = o.need;
                    else if (n != o.need && o.need != Need::free)
                        n = Need::block;
                }
            int freeLanes = 0, passable = 0;
            std::set<int> gestures;
            for (Need n : lanes) {
                if (n == Need::free) ++freeLanes;
                if (n != Need::block) ++passable;
                if (n == Need::jump || n == Need::roll) gestures.insert(int(n));
            }
            if (passable == 0) {
                problems.push_back(name + "all three lanes are blocked at z " + std::to_string(z));
                break;
            }
            if (freeLanes == 0 && gestures.size() > 1) {
                problems.push_back(name + "all three lanes need different gestures at z " +
                                   std::to_string(z));
                break;
            }
        }
        // In one lane, two jumps or rolls come at least the 0.3 s gap apart.
        for (int lane = -1; lane <= 1; ++lane) {
            std::vector<float> nears;
            for (const auto& o : obstacles)
                if (o.lane == lane && (o.need == Need::jump || o.need == Need::roll))
                    nears.push_back(o.near);
            std::sort(nears.begin(), nears.end());
            for (size_t i = 1; i < nears.size(); ++i)
                if (nears[i] - nears[i - 1] < gap - 1e-3f)
                    problems.push_back(name + "two gestures in lane " + std::to_string(lane) +
                                       " less than 0.3 s apart at top speed");
        }
    }
    return problems;
}

}  // namespace zarvel
