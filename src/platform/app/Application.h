#pragma once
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

    // Returns an empty string on a normal end, otherwise the error that stopped it.
    std::string Run(const Limits& limits);
    void Quit() { quit_ = true; }

private:
    std::unique_ptr<Backend> backend_;
    bool quit_ = false;
};

}  // namespace zarvel::platform
