#pragma once
#include <cstdint>

namespace zarvel::platform {

// Turns measured frame times into whole ticks of a fixed rate. The part of a tick left
// over is carried to the next frame, so the game clock keeps step with the real one.
class FrameClock {
public:
    explicit FrameClock(unsigned rate) : rate_(rate) {}
    uint32_t Ticks(double seconds);

private:
    unsigned rate_;
    double carry_ = 0;
};

}  // namespace zarvel::platform
