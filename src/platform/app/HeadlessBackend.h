#pragma once
#include "platform/app/Backend.h"

namespace zarvel::platform {

// No window, no sound, a fixed frame time of 1/60 s: the same input gives the same run.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double frameTime = 1.0 / 60) : frameTime_(frameTime) {}
    std::string Init() override { return {}; }
    bool PumpEvents() override { return true; }
    double FrameDelta() override { return frameTime_; }
    void Present() override {}
    bool headless() const override { return true; }

private:
    double frameTime_;
};

}  // namespace zarvel::platform
