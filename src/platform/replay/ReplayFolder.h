#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/replay/ReplayFile.h"

namespace zarvel::platform {

// The replays/ folder of the data directory: the last runs, numbered in the order they
// ended (000001.zrpl, ...), and the best run so far as best.zrpl.
class ReplayFolder {
public:
    static constexpr size_t kKeepLast = 10;
    static constexpr const char* kBestName = "best.zrpl";
    explicit ReplayFolder(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }

    // Saves a run's replay (its encoded bytes) as the newest, removes the oldest beyond ten,
    // and keeps it as the best when no readable best has a higher score. Empty on success,
    // otherwise what failed; the saved path goes to savedPath.
    std::string Store(const ReplayFile& replay, std::string_view bytes,
                      std::string* savedPath = nullptr);
    // The numbered replays, oldest first.
    std::vector<std::string> List() const;

private:
    std::string dir_;
};

}  // namespace zarvel::platform
