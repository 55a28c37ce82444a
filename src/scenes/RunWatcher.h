#pragma once
#include <cstdint>

#include "platform/replay/ReplayFile.h"

namespace zarvel {

// Follows the runs of a session from the outside, after each frame: a run begins when the
// game leaves the menu and ends on the frame of its game over, or when the game is back at
// the menu without one (a run left from the pause); its result is what the game showed on
// the last frame of the run (score, coins, distance, and how the run ended).
class RunWatcher {
public:
    using Result = platform::ReplayFile::Result;
    // True when a run ended on this frame; its result is then result().
    bool AfterFrame(uint32_t frame);
    bool inRun() const { return inRun_; }
    // The run in progress, as unfinished.
    Result Unfinished() const;
    const Result& result() const { return result_; }
    // Whether the run (in progress or just ended) was an online race.
    bool online() const { return online_; }
    // Runs begun so far.
    uint32_t runs() const { return runs_; }

private:
    bool inRun_ = false, online_ = false;
    bool afterGameOver_ = false;  // a run ended by its game over; the menu is not back yet
    uint32_t gameOversSeen_ = 0;
    uint32_t runs_ = 0;
    Result current_, result_;
};

}  // namespace zarvel
