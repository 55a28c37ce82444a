#pragma once
#include <string>
#include <vector>

namespace zarvel::platform {

// Where the game finds its files. Generated assets (models, sounds, rasterised art) live
// in the build tree or, when installed, next to the executable; source assets (scene and
// track JSON, SVG) in the source tree or the installed share folder.
class AssetPaths {
public:
    // Overrides both searches (a command-line flag or a test); "" clears it.
    static void SetOverride(const std::string& dir);

    // Folders searched, in order, for generated and for source assets.
    static std::vector<std::string> GeneratedDirs();
    static std::vector<std::string> SourceDirs();

    // Full path of a relative name ("models/Hero001.glb"), or "" when not found. Names
    // that are absolute or climb out with ".." are refused.
    static std::string Find(const std::string& relative);
    static std::string FindGenerated(const std::string& relative);
    static std::string FindSource(const std::string& relative);
};

}  // namespace zarvel::platform
