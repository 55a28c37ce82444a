#include "scenes/RunWatcher.h"

#include "state/Modules.h"

namespace zarvel {

using End = platform::ReplayFile::End;

bool RunWatcher::AfterFrame(uint32_t frame) {
    const StatusGame status = Modules::statusGame;
    if (status == StatusGame::menu) {
        if (!inRun_) return false;
        inRun_ = false;
        result_ = current_;
        return true;
    }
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
    return false;
}

RunWatcher::Result RunWatcher::Unfinished() const {
    Result r = current_;
    r.end = End::Unfinished;
    return r;
}

}  // namespace zarvel
