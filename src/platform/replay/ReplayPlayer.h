#pragma once
#include <cstdint>

#include "platform/replay/ReplayFile.h"

namespace zarvel::platform {

// Plays a replay back into the frame loop: each frame's recorded input through the input
// tap, then its recorded frame time.
class ReplayPlayer {
public:
    explicit ReplayPlayer(const ReplayFile& replay) : replay_(replay) {}
    // Feeds the input recorded for the current frame.
    void ApplyEvents();
    // The current frame's time; moves on to the next frame. False after the last one.
    bool NextTicks(uint32_t& ticks);
    bool finished() const { return frame_ >= replay_.frameTicks.size(); }
    // Frames played so far.
    uint32_t frame() const { return frame_; }

private:
    const ReplayFile& replay_;
    uint32_t frame_ = 0;
    size_t nextEvent_ = 0;
};

}  // namespace zarvel::platform
