#include "platform/replay/ReplayFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zarvel::platform {

namespace fs = std::filesystem;

namespace {
// The number of a numbered replay's name, or 0.
unsigned long NumberOf(const std::string& name) {
    if (name.size() != 11 || name.substr(6) != ".zrpl") return 0;
    unsigned long n = 0;
    for (size_t i = 0; i < 6; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + unsigned(name[i] - '0');
    }
    return n;
}
}  // namespace

std::vector<std::string> ReplayFolder::List() const {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        const std::string name = entry.path().filename().string();
        if (unsigned long n = NumberOf(name); n > 0 && entry.is_regular_file(ec))
            found.emplace_back(n, entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [n, p] : found) paths.push_back(p);
    return paths;
}

std::string ReplayFolder::Store(const ReplayFile& replay, std::string_view bytes,
                                std::string* savedPath) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return "cannot create " + dir_ + ": " + ec.message();
    auto list = List();
    unsigned long next = 1;
    if (!list.empty()) next = NumberOf(fs::path(list.back()).filename().string()) + 1;
    if (next > 999999) next = 1;  // numbers wrap after a million runs
    char name[16];
    std::snprintf(name, sizeof name, "%06lu.zrpl", next);
    const std::string path = (fs::path(dir_) / name).string();
    if (auto err = ReplayFile::Save(path, bytes); !err.empty()) return err;
    if (savedPath) *savedPath = path;
    list = List();
    while (list.size() > kKeepLast) {
        fs::remove(list.front(), ec);
        list.erase(list.begin());
    }
    const std::string bestPath = (fs::path(dir_) / kBestName).string();
    ReplayFile best;
    const bool haveBest =
        fs::exists(bestPath, ec) && ReplayFile::Load(bestPath, best).empty();
    if (!haveBest || replay.result.score > best.result.score)
        return ReplayFile::Save(bestPath, bytes);
    return {};
}

}  // namespace zarvel::platform
