#pragma once
#include <memory>
#include <string>

#include "platform/app/Backend.h"

namespace zarvel::platform {

// A window with an OpenGL 3.3 core context (SDL2, libepoxy): pointer, touch and keys into
// Input, Screen kept at the drawable size, frames paced to Time::targetFrameRate by
// sleeping (vsync off unless Time::vSync). Init() fails with a message naming xvfb-run
// when there is no display. With SDL_VIDEODRIVER=offscreen and no DISPLAY it draws into an
// EGL pbuffer (Mesa's software renderer), which tests and benchmarks use.
class SdlBackend : public Backend {
public:
    struct Options {
        std::string title = "Zarvel";
        bool hidden = false;  // no window shown (tests)
        bool pace = true;     // sleep to the target frame rate in Present
        bool gles = false;    // an OpenGL ES 3.0 context instead (as phones have)
    };
    SdlBackend();
    explicit SdlBackend(Options options);
    ~SdlBackend() override;

    // Opens the window at Screen::width x Screen::height.
    std::string Init() override;
    bool PumpEvents() override;
    double FrameDelta() override;
    void Present() override;
    bool headless() const override { return false; }

    // The SDL video driver in use ("x11", "offscreen", ...), empty before Init.
    std::string videoDriver() const;
    // Renderer and version strings of the GL context.
    std::string glDescription() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvel::platform
