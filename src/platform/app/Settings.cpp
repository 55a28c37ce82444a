#include "platform/app/Settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace zarvel::platform {

std::map<std::string, Settings::Entry>& Settings::Map() {
    // Created on first use, so a Declare during static initialisation finds a ready map.
    static std::map<std::string, Entry> map;
    return map;
}

void Settings::Declare(const std::string& key, const std::string& def, const std::string& help) {
    auto& e = Map()[key];
    e = {key, def, def, help, {}};
}

void Settings::DeclareChoice(const std::string& key, const std::string& def,
                             std::vector<std::string> choices, const std::string& help) {
    auto& e = Map()[key];
    e = {key, def, def, help, std::move(choices)};
}

std::string Settings::Set(const std::string& key, const std::string& value) {
    auto it = Map().find(key);
    if (it == Map().end()) return "unknown setting '" + key + "'";
    const auto& choices = it->second.choices;
    if (!choices.empty() && std::find(choices.begin(), choices.end(), value) == choices.end()) {
        std::string list;
        for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
        return key + " must be one of " + list + ", not '" + value + "'";
    }
    it->second.value = value;
    return {};
}

const std::string& Settings::Get(const std::string& key) {
    // Gives unknown keys something lasting to refer to, as the function returns a reference.
    static const std::string empty;
    auto it = Map().find(key);
    return it == Map().end() ? empty : it->second.value;
}

int Settings::GetInt(const std::string& key, int fallback) {
    const std::string& v = Get(key);
    try {
        size_t used = 0;
        int n = std::stoi(v, &used);
        // Accepts the number only if it uses up the whole text: "12px" stops after 2 of 4
        // characters and gives the fallback. Empty text and numbers too large for int throw, with
        // the same result.
        return used == v.size() ? n : fallback;
    } catch (...) {
        return fallback;
    }
}

std::vector<Settings::Entry> Settings::All() {
    std::vector<Entry> out;
    for (auto& [k, e] : Map()) out.push_back(e);
    return out;
}

void Settings::Reset() {
    for (auto& [k, e] : Map()) e.value = e.defaultValue;
}

namespace {
void Visit(const toml::table& t, const std::string& prefix, const std::string& path,
           std::string& error) {
    for (auto& [k, node] : t) {
        std::string key = prefix + std::string(k.str());
        int line = int(node.source().begin.line);
        if (auto* sub = node.as_table()) {
            Visit(*sub, key + ".", path, error);
            continue;
        }
        std::string value;
        if (auto s = node.value<std::string>())
            value = *s;
        else if (auto i = node.value<int64_t>())
            value = std::to_string(*i);
        else if (auto b = node.value<bool>())
            value = *b ? "true" : "false";
        else if (auto d = node.value<double>())
            value = std::to_string(*d);
        else {
            // Only the first error met is kept, but the walk goes on, so valid keys still take
            // effect when LoadFile reports a failure.
            if (error.empty())
                error = path + ":" + std::to_string(line) + ": '" + key +
                        "' must be a string or number";
            continue;
        }
        if (auto e = Settings::Set(key, value); !e.empty() && error.empty())
            error = path + ":" + std::to_string(line) + ": " + e;
    }
}
}  // namespace

std::string Settings::LoadFile(const std::string& path) {
    std::error_code ec;
    // With the error code overload, a path that cannot be checked is treated as missing instead of
    // throwing.
    if (!std::filesystem::exists(path, ec)) return {};
    toml::table table;
    try {
        // Parsing finishes before anything is applied, so a syntax error leaves the settings as
        // they were.
        table = toml::parse_file(path);
    } catch (const toml::parse_error& err) {
        return path + ":" + std::to_string(err.source().begin.line) + ": " +
               std::string(err.description());
    }
    std::string error;
    Visit(table, "", path, error);
    return error;
}

namespace {
std::string HomeOr(const char* xdgVar, const char* fallback) {
    // An empty variable counts as unset. With no HOME either, the path becomes relative to the
    // working directory.
    if (const char* x = std::getenv(xdgVar); x && *x) return x;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/" + fallback;
}
}  // namespace

std::string Settings::DefaultFile() {
    return HomeOr("XDG_CONFIG_HOME", ".config") + "/zarvel/zarvel.toml";
}

std::string Settings::DefaultDataDir() {
    return HomeOr("XDG_DATA_HOME", ".local/share") + "/zarvel";
}

}  // namespace zarvel::platform
