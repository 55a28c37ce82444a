#pragma once
#include <string>

namespace zarvel::platform {

// One game at a time on a data directory: a second one would read the saved progress at
// start and overwrite the first one's updates with its own. The lock is an exclusive flock
// on a file in the directory, held while this object lives and let go by the system when the
// process ends however it ends, so a crashed game never leaves the directory locked.
class DataDirLock {
public:
    static constexpr const char* kFileName = "zarvel.lock";

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock without waiting. Returns an empty string when held, otherwise a
    // one-line reason for the player.
    std::string Acquire(const std::string& dataDir);
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace zarvel::platform
