#include "scenes/RunWatcher.h"

#include "state/Modules.h"

namespace zarvel {

using End = platform::ReplayFile::End;

bool RunWatcher::AfterFrame(uint32_t frame) {
    const StatusGame status = Modules::statusGame;
    const bool gameOver = Modules::gameOvers != gameOversSeen_;
    gameOversSeen_ = Modules::gameOvers;
    if (status == StatusGame::menu) {
        afterGameOver_ = false;
        if (!inRun_) return false;
        inRun_ = false;
        result_ = current_;
        return true;
    }
    // The pages after a game over belong to no run: the next one begins at the menu.
    if (afterGameOver_) return false;
    if (!inRun_) {
        inRun_ = true;
        online_ = false;
        current_ = Result{};
        current_.run = ++runs_;
    }
    if (Modules::startViewOnline) online_ = true;
    current_.score = Modules::scorePlayer;
    current_.coins = Modules::coinPlayer;
    current_.distance = Modules::distanceRun;
    current_.frame = frame;
    current_.end = status == StatusGame::over   ? End::Crash
                   : status == StatusGame::stop ? End::Stopped
                                                : End::Abandoned;
    if (!gameOver) return false;
    // The game over has settled the run (its coins banked, its best saved): it ends on
    // this frame, before the result pages post its score.
    inRun_ = false;
    afterGameOver_ = true;
    result_ = current_;
    return true;
}

RunWatcher::Result RunWatcher::Unfinished() const {
    Result r = current_;
    r.end = End::Unfinished;
    return r;
}

}  // namespace zarvel
