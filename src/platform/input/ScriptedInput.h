#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace zarvel::platform {

class GameObject;

// A script of input events for headless runs, one a line: "<seconds> <event> [args]".
// Events: down X Y, move X Y, up, swipe left|right|up|down, tap X Y, doubletap, key back,
// click PATH, tryclick PATH (a click that is skipped when the object is not up), settle
// (the run waits, in real time, until the network requests in flight have been answered:
// a headless run's frames outrun any server), disk full|free (from then on the preference
// store's writes fail as on a full disk, or land again). Lines starting with '#' and blank
// lines are skipped. Times are seconds of real (unscaled) run time, so a paused game still
// reads its script.
class ScriptedInput {
public:
    struct Event {
        double time = 0;
        std::string kind;
        std::vector<std::string> args;
        int line = 0;
    };

    // Empty string on success, otherwise "line N: reason".
    std::string Parse(const std::string& text);
    std::string Load(const std::string& path);
    // Feeds the events that are due; returns an error for a click on a missing object.
    std::string Apply(double now);
    bool finished() const { return next_ >= events_.size(); }
    // Whether a settle event came due since the last call.
    bool TakeSettle() { return std::exchange(settle_, false); }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
    bool settle_ = false;
};

}  // namespace zarvel::platform
