#pragma once
#include <string>

namespace zarvel {

// Wall-clock marks of the way from launch to the menu, written to the log once the menu
// shows: where start-up time goes, and how much of it is more than the loading scene's
// fixed waits (its pause before the pool build and its closing transition).
class StartupTiming {
public:
    // A named step reached, in seconds since the process started.
    static void Mark(const char* step);
    // The first call logs the marks and the total; later calls do nothing.
    static void MenuShown();
    static double SinceLaunch();
    // The fixed waits of the loading scene, in game seconds.
    static double FixedWaits();
    // The line MenuShown logs, for the benchmark that reads it back.
    static constexpr const char* kLogTag = "start-up:";
};

}  // namespace zarvel
