/*
 * Builds two ordered lists of asset folders and turns a relative name into a full path by probing
 * them in turn. Each lookup rebuilds its list from the override, the executable's location and any
 * folder compiled in, so a changed override takes effect at the next call. The override leads both
 * lists, and the first folder holding the name wins.
 */
#include "platform/assets/AssetPaths.h"

#include <unistd.h>

#include <filesystem>

namespace zarvel::platform {
namespace {

namespace fs = std::filesystem;

std::string& Override() {
    static std::string dir;
    return dir;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Compares whole path components, so "a/../b" is refused although it stays inside, while "a..b/c"
// passes.
bool SafeRelative(const std::string& rel) {
    fs::path p(rel);
    if (rel.empty() || p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::string FindIn(const std::vector<std::string>& dirs, const std::string& rel) {
    if (!SafeRelative(rel)) return {};
    std::error_code ec;
    for (const auto& d : dirs) {
        fs::path p = fs::path(d) / rel;
        if (fs::exists(p, ec)) return p.string();
    }
    return {};
}

// Empty or missing folders are dropped here, so callers may offer candidates without checking
// them.
void AddDir(std::vector<std::string>& out, const fs::path& p) {
    std::error_code ec;
    if (!p.empty() && fs::is_directory(p, ec)) out.push_back(p.string());
}

}  // namespace

void AssetPaths::SetOverride(const std::string& dir) {
    Override() = dir;
}

std::vector<std::string> AssetPaths::GeneratedDirs() {
    std::vector<std::string> out;
    AddDir(out, Override());
    fs::path exe = ExecutableDir();
    AddDir(out, exe / "assets");                             // build tree: build/assets
    AddDir(out, exe.parent_path() / "share/zarvel/assets");  // installed: bin/../share
#ifdef ZARVEL_BUILD_ASSET_DIR
    AddDir(out, ZARVEL_BUILD_ASSET_DIR);
#endif
    return out;
}

std::vector<std::string> AssetPaths::SourceDirs() {
    std::vector<std::string> out;
    AddDir(out, Override());
    fs::path exe = ExecutableDir();
    AddDir(out, exe.parent_path() / "share/zarvel/assets");
#ifdef ZARVEL_SOURCE_ASSET_DIR
    AddDir(out, ZARVEL_SOURCE_ASSET_DIR);
#endif
    return out;
}

std::string AssetPaths::FindGenerated(const std::string& rel) {
    return FindIn(GeneratedDirs(), rel);
}
std::string AssetPaths::FindSource(const std::string& rel) {
    return FindIn(SourceDirs(), rel);
}
// A generated file hides a source file of the same relative name.
std::string AssetPaths::Find(const std::string& rel) {
    std::string p = FindGenerated(rel);
    return p.empty() ? FindSource(rel) : p;
}

}  // namespace zarvel::platform
