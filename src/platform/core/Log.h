#pragma once
#include <spdlog/spdlog.h>

#include <string>

namespace zarvel::platform {

// The engine's log: standard error, and a file once a data directory is known.
class Log {
public:
    // The file takes info lines and up, debug lines too when verbose; the console warnings
    // and up, or everything when verbose.
    static void Init(const std::string& logFile = {}, bool verbose = false);
    static spdlog::logger& Get();
};

}  // namespace zarvel::platform
