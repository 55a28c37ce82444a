#include "platform/app/HeadlessBackend.h"

#include <cstdlib>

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
}

}  // namespace zarvel::platform
