#include "state/ModulesToJson.h"

#include <charconv>
#include <cstdlib>

#include "state/Modules.h"

namespace zarvel {
namespace {

// Floats through their shortest decimal form, so 0.78f dumps as 0.78, not 0.7799999713.
double Shortest(float v) {
    char buf[32];
    // to_chars writes no terminator, so one byte is held back for the zero that strtod needs.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

nlohmann::json ToJson(int v) {
    return v;
}
nlohmann::json ToJson(bool v) {
    return v;
}
nlohmann::json ToJson(float v) {
    return Shortest(v);
}
nlohmann::json ToJson(const std::string& v) {
    return v;
}
template <class Spelling>
nlohmann::json ToJson(const SpelledState<Spelling>& v) {
    return std::string(v.Text());
}
nlohmann::json ToJson(const PageAfterOpenBox& v) {
    return std::string(v.Text());
}
nlohmann::json ToJson(StatusGame v) {
    return std::string(StatusGameName(v));
}
nlohmann::json ToJson(const platform::Vec2& v) {
    return nlohmann::json::array({Shortest(v.x), Shortest(v.y)});
}
nlohmann::json ToJson(const platform::Color& c) {
    return nlohmann::json::array({Shortest(c.r), Shortest(c.g), Shortest(c.b), Shortest(c.a)});
}
nlohmann::json ToJson(const StringList& v) {
    return v;
}
nlohmann::json ToJson(const FloatList& v) {
    nlohmann::json a = nlohmann::json::array();
    for (float f : v) a.push_back(Shortest(f));
    return a;
}

}  // namespace

nlohmann::json ModulesToJson() {
    nlohmann::json j = nlohmann::json::object();
// For speedGame this becomes j["speedGame"] = ToJson(Modules::speedGame); the type and value
// arguments go unused.
#define ZARVEL_MODULES_JSON(type, name, value) j[#name] = ToJson(Modules::name);
    ZARVEL_MODULES_VALUE_FIELDS(ZARVEL_MODULES_JSON)
#undef ZARVEL_MODULES_JSON
    return j;
}

}  // namespace zarvel
