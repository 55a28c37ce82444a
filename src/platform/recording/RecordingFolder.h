#pragma once
#include <ctime>
#include <string>

namespace zarvel::platform {

// Where recordings go: a "zarvel" folder in the user's videos directory.
class RecordingFolder {
public:
    // XDG_VIDEOS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else
    // ~/Videos. Empty when there is no home directory either.
    static std::string VideosDir();
    // VideosDir()/zarvel, created when missing. Empty with *error when it cannot be made.
    static std::string Ensure(std::string* error);
    // A fresh file name in that folder from the local time, "zarvel-20240131-183005.mp4"
    // (with "-2", "-3", ... when taken). Empty with *error when the folder cannot be made.
    static std::string NewVideoPath(std::string* error);

    // The videos directory a user-dirs.dirs text names ("$HOME/..." or an absolute path),
    // or empty when it names none.
    static std::string ParseUserDirs(const std::string& text, const std::string& home);
    // The name NewVideoPath would pick in folder at the given local time.
    static std::string VideoPathIn(const std::string& folder, std::tm localTime);
};

}  // namespace zarvel::platform
