#include "platform/app/HeadlessBackend.h"

#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/app/SdlBackend.h"

namespace zarvel::platform {

HeadlessBackend::HeadlessBackend() : HeadlessBackend(Options{}) {}
HeadlessBackend::HeadlessBackend(Options options) : options_(options) {}
HeadlessBackend::~HeadlessBackend() = default;

std::string HeadlessBackend::Init() {
    if (!options_.draws || surface_) return {};
    auto set = [](const char* v) { return v && *v; };
    // Without a display, draw into an EGL pbuffer; a driver the caller chose is kept.
    if (!set(std::getenv("SDL_VIDEODRIVER")) && !set(std::getenv("DISPLAY")) &&
        !set(std::getenv("WAYLAND_DISPLAY")))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlBackend::Options o;
    o.hidden = true;
    o.pace = false;
    auto surface = std::make_unique<SdlBackend>(o);
    if (auto err = surface->Init(); !err.empty()) return "cannot draw offscreen: " + err;
    surface_ = std::move(surface);
    return {};
}

double HeadlessBackend::FrameDelta() {
    if (options_.frameTimes.empty()) return lastDelta_ = options_.frameTime;
    lastDelta_ = options_.frameTimes[nextTime_];
    nextTime_ = (nextTime_ + 1) % options_.frameTimes.size();
    return lastDelta_;
}

unsigned HeadlessBackend::TickRate() const {
    if (options_.frameTimes.empty() && options_.frameTime > 0) {
        const double fps = 1.0 / options_.frameTime;
        if (fps >= 1 && fps <= 1e6 && std::fabs(fps - std::round(fps)) < 1e-6)
            return unsigned(std::lround(fps));
    }
    return 1000000;
}

void HeadlessBackend::Present() {
    if (surface_) surface_->Present();
    if (!options_.paced) return;
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(lastDelta_ > 0 ? lastDelta_ : options_.frameTime));
    const auto now = Clock::now();
    // A frame that ran late restarts the clock rather than racing to catch up.
    if (nextFrame_ == Clock::time_point{} || now > nextFrame_ + 4 * step) nextFrame_ = now;
    nextFrame_ += step;
    std::this_thread::sleep_until(nextFrame_);
}

}  // namespace zarvel::platform
