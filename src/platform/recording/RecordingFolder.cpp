/*
 * Chooses the directory that recordings go to, creates it and finds an unused file name in it.
 * NewVideoPath runs the whole chain: Ensure asks VideosDir for the base and makes the folder below
 * it, then VideoPathIn builds a name from the local time. Nothing is remembered between calls, so
 * a changed environment or disk shows at the next call. Failure travels as an empty string, which
 * the callers test before going on.
 */
#include "platform/recording/RecordingFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zarvel::platform {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset; the user's passwd entry is asked next, and the result is empty
// when that has no directory either.
std::string Home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The quoted value of a line `KEY="value"`, backslash escapes undone; false when the
// line is something else.
bool QuotedValue(const std::string& line, const std::string& key, std::string* value) {
    size_t i = line.find_first_not_of(" \t");
    // This matches only the start of the name. XDG_VIDEOS_DIR_OLD="x" gets past it and fails at
    // the next test, where '_' stands in place of '='.
    if (i == std::string::npos || line.compare(i, key.size(), key) != 0) return false;
    i = line.find_first_not_of(" \t", i + key.size());
    if (i == std::string::npos || line[i] != '=') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line[i] != '"') return false;
    std::string out;
    for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            *value = out;
            return true;
        }
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // value: a\"b becomes a"b.
        if (c == '\\' && i + 1 < line.size()) c = line[++i];
        out += c;
    }
    return false;  // no closing quote
}

}  // namespace

// The last usable line wins, and an unusable one leaves the earlier result in place. With home
// /home/u, "$HOME/Clips/" gives /home/u/Clips.
std::string RecordingFolder::ParseUserDirs(const std::string& text, const std::string& home) {
    std::istringstream in(text);
    std::string line, value, found;
    while (std::getline(in, line)) {
        if (!QuotedValue(line, "XDG_VIDEOS_DIR", &value)) continue;
        // The file allows only paths under $HOME or absolute ones; nothing is expanded
        // but that one prefix.
        const std::string prefix = "$HOME";
        // The prefix must end the value or be followed by a slash; "$HOMES/a" is no match and, not
        // starting with '/', is ignored.
        if (value.compare(0, prefix.size(), prefix) == 0 &&
            (value.size() == prefix.size() || value[prefix.size()] == '/')) {
            if (home.empty()) continue;
            found = home + value.substr(prefix.size());
        } else if (!value.empty() && value[0] == '/') {
            found = value;
        }
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

std::string RecordingFolder::VideosDir() {
    const std::string home = Home();
    std::string config;
    // A relative XDG_CONFIG_HOME is passed over like an unset one.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c == '/')
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        std::ifstream f(config + "/user-dirs.dirs");
        std::stringstream text;
        // A file that did not open adds no text, so the parser finds nothing and the Videos
        // default below applies.
        text << f.rdbuf();
        if (auto dir = ParseUserDirs(text.str(), home); !dir.empty()) return dir;
    }
    return home.empty() ? std::string() : home + "/Videos";
}

std::string RecordingFolder::Ensure(std::string* error) {
    std::string videos = VideosDir();
    if (videos.empty()) {
        if (error) *error = "no home directory to keep videos in";
        return {};
    }
    std::string folder = videos + "/zarvel";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        if (error)
            *error = "cannot make the folder " + folder + ": " +
                     (ec ? ec.message() : std::string("not a directory"));
        return {};
    }
    return folder;
}

std::string RecordingFolder::VideoPathIn(const std::string& folder, std::tm t) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    const std::string base = folder + "/zarvel-" + stamp;
    std::string path = base + ".mp4";
    std::error_code ec;
    // A name is also taken while its ".part" neighbour exists. Nothing is created here, so the
    // name stays unclaimed until the caller makes a file.
    for (int n = 2; fs::exists(path, ec) || fs::exists(path + ".part", ec); ++n)
        path = base + "-" + std::to_string(n) + ".mp4";
    return path;
}

std::string RecordingFolder::NewVideoPath(std::string* error) {
    std::string folder = Ensure(error);
    if (folder.empty()) return {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return VideoPathIn(folder, local);
}

}  // namespace zarvel::platform
