#include "platform/app/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zarvel::platform {

DataDirLock::~DataDirLock() {
    Release();
}

std::string DataDirLock::Acquire(const std::string& dataDir) {
    Release();
    const std::string path = (std::filesystem::path(dataDir) / kFileName).string();
    // Close-on-exec: a helper program the game starts must not keep the directory locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return "cannot open the lock file " + path + ": " + std::strerror(errno);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return "another game is already running on the data directory " + dataDir +
                   "; close it first, or start this one with another --data-dir or --profile";
        return "cannot lock the data directory " + dataDir + ": " + std::strerror(err);
    }
    fd_ = fd;
    return {};
}

void DataDirLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor lets the lock go
    fd_ = -1;
}

}  // namespace zarvel::platform
