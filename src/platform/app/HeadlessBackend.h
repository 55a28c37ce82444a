#pragma once
#include <chrono>
#include <memory>
#include <vector>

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
        // When not empty, the frame times in turn (a window's uneven clock), whole
        // microseconds each; frameTime is then unused.
        std::vector<double> frameTimes;
    };
    HeadlessBackend();
    explicit HeadlessBackend(Options options);
    ~HeadlessBackend() override;
    std::string Init() override;
    bool PumpEvents() override { return true; }
    double FrameDelta() override;
    // 1/frameTime when that is a whole number of frames a second, else microseconds.
    unsigned TickRate() const override;
    void Present() override;
    bool headless() const override { return true; }
    bool draws() const { return options_.draws; }

private:
    Options options_;
    std::unique_ptr<SdlBackend> surface_;
    std::chrono::steady_clock::time_point nextFrame_{};
    size_t nextTime_ = 0;
    double lastDelta_ = 0;
};

}  // namespace zarvel::platform
