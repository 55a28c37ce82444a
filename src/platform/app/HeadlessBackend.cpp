#include "platform/app/HeadlessBackend.h"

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

void HeadlessBackend::Present() {
    if (surface_) surface_->Present();
    if (!options_.paced) return;
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(options_.frameTime));
    const auto now = Clock::now();
    // A frame that ran late restarts the clock rather than racing to catch up.
    if (nextFrame_ == Clock::time_point{} || now > nextFrame_ + 4 * step) nextFrame_ = now;
    nextFrame_ += step;
    std::this_thread::sleep_until(nextFrame_);
}

}  // namespace zarvel::platform
