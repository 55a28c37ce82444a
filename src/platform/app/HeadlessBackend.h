#pragma once
#include <chrono>
#include <memory>

#include "platform/app/Backend.h"

namespace zarvel::platform {

class SdlBackend;

// No window, no sound, a fixed frame time of 1/60 s: the same input gives the same run.
// With drawing on, frames are drawn into a hidden offscreen GL surface (an EGL pbuffer on
// Mesa when there is no display), so a headless run can take a screenshot or record.
class HeadlessBackend : public Backend {
public:
    struct Options {
        double frameTime = 1.0 / 60;
        bool draws = false;
        // Frames follow the wall clock (a race: the other racer and the service run in
        // real time); the frame time stays fixed.
        bool paced = false;
    };
    HeadlessBackend();
    explicit HeadlessBackend(Options options);
    ~HeadlessBackend() override;
    std::string Init() override;
    bool PumpEvents() override { return true; }
    double FrameDelta() override { return options_.frameTime; }
    void Present() override;
    bool headless() const override { return true; }
    bool draws() const { return options_.draws; }

private:
    Options options_;
    std::unique_ptr<SdlBackend> surface_;
    std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace zarvel::platform
