#include "platform/core/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>

namespace zarvel::platform {
namespace {
constexpr size_t kMaxLogBytes = size_t(1) << 20;
// Counts rotated files besides the current one, so about 4 MiB in all.
constexpr size_t kKeptLogFiles = 3;

std::shared_ptr<spdlog::logger>& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>(
            "zarvel", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        l->set_level(spdlog::level::warn);
        return l;
    }();
    return logger;
}
}  // namespace

void Log::Init(const std::string& logFile, bool verbose) {
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stderr_color_sink_mt>()};
    sinks.back()->set_level(verbose ? spdlog::level::debug : spdlog::level::warn);
    if (!logFile.empty()) {
        try {
            // Appended across runs, so a killed game keeps what it said; kept to a few
            // files of 1 MiB.
            auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                logFile, kMaxLogBytes, kKeptLogFiles);
            file->set_level(verbose ? spdlog::level::debug : spdlog::level::info);
            sinks.push_back(file);
        } catch (const spdlog::spdlog_ex& e) {
            sinks.front()->log(spdlog::details::log_msg(
                "zarvel", spdlog::level::warn, std::string("log file unavailable: ") + e.what()));
        }
    }
    auto l = std::make_shared<spdlog::logger>("zarvel", sinks.begin(), sinks.end());
    l->set_level(spdlog::level::debug);
    l->flush_on(spdlog::level::warn);
    spdlog::drop("zarvel");
    spdlog::register_logger(l);
    // Lines below warnings reach the file within a second.
    spdlog::flush_every(std::chrono::seconds(1));
    Logger() = l;
}

spdlog::logger& Log::Get() {
    return *Logger();
}

}  // namespace zarvel::platform
