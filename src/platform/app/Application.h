#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/Backend.h"

namespace zarvel::platform {

// Drives the engine with a backend until the run ends.
class Application {
public:
    struct Limits {
        long frames = -1;     // stop after this many frames (< 0: no limit)
        double seconds = -1;  // stop after this much game time (< 0: no limit)
    };
    explicit Application(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
    Backend& backend() { return *backend_; }

    // Called before every frame's updates (scripted input hooks in here).
    std::function<void()> beforeFrame;
    // Called after every frame; returning false ends the run.
    std::function<bool()> afterFrame;
    // Called with each frame's time in ticks before the frame runs (a replay records it).
    std::function<void(uint32_t ticks)> onFrameTicks;
    // When set, frame times come from here instead of the backend's clock, in ticks of
    // feedRate a second (a replay plays back); returning false ends the run.
    std::function<bool(uint32_t& ticks)> feedTicks;
    unsigned feedRate = 0;
    // The tick rate of this run's frame times.
    unsigned tickRate() const { return feedTicks && feedRate ? feedRate : backend_->TickRate(); }

    // Returns an empty string on a normal end, otherwise the error that stopped it.
    std::string Run(const Limits& limits);
    void Quit() { quit_ = true; }

private:
    std::unique_ptr<Backend> backend_;
    bool quit_ = false;
};

}  // namespace zarvel::platform
