/*
 * Adds an in-memory sink to the engine's shared logger for as long as the object lives, so a test
 * can search the lines printed in between.
 */
#pragma once
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace zarvel::test {

// Keeps every line the engine log prints while it lives.
class LogCapture {
public:
    // The ring holds 256 lines; past that the oldest drop out and Contains no longer finds them.
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        platform::Log::Get().sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = platform::Log::Get().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    bool Contains(const std::string& text) const {
        for (const auto& line : sink_->last_formatted())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace zarvel::test
