#include "startup/StartupTiming.h"

#include <time.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "startup/LoadController.h"

namespace zarvel {

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's statics are set up, right after the libraries are loaded.
const Clock::time_point launch = Clock::now();
std::vector<std::pair<const char*, double>> marks;
bool reported = false;

double MonotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

double StartupTiming::SinceLaunch() {
    return std::chrono::duration<double>(Clock::now() - launch).count();
}

double StartupTiming::FixedWaits() {
    return LoadController::kPauseBeforeBuild + LoadController::kTransition;
}

void StartupTiming::Mark(const char* step) {
    if (!reported) marks.emplace_back(step, SinceLaunch());
}

void StartupTiming::MenuShown() {
    if (reported) return;
    reported = true;
    double total = SinceLaunch();
    std::string steps;
    for (auto& [name, at] : marks) steps += fmt::format(" {} {:.3f}", name, at);
    // The monotonic clock lets a launcher add the time before the program's statics.
    Log::Get().info("{} menu shown {:.3f} s after launch, {:.3f} s beyond the fixed waits;"
                    " monotonic {:.6f}; steps:{}",
                    kLogTag, total, total - FixedWaits(), MonotonicNow(), steps);
    marks.clear();
}

}  // namespace zarvel
