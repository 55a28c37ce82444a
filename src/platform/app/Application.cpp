#include "platform/app/Application.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"
#include "platform/input/InputTap.h"
#include "platform/replay/FrameClock.h"

namespace zarvel::platform {

std::string Application::Run(const Limits& limits) {
    auto& engine = Engine::Get();
    long frame = 0;
    const unsigned rate = tickRate();
    FrameClock clock(rate);
    while (!quit_) {
        if (limits.frames >= 0 && frame >= limits.frames) break;
        if (limits.seconds >= 0 && Time::unscaledTime + 1e-9 >= limits.seconds) break;
        Input::BeginFrame();
        // What comes from outside the game this frame: the backend's events, the script.
        InputTap::Open();
        if (!backend_->PumpEvents()) {
            InputTap::Close();
            break;
        }
        if (beforeFrame) beforeFrame();
        InputTap::Close();
        KeyboardGestures::Poll();
        GestureSynth::ApplyFrame();
        uint32_t ticks = 0;
        if (feedTicks) {
            if (!feedTicks(ticks)) break;
        } else {
            ticks = clock.Ticks(backend_->FrameDelta());
        }
        if (onFrameTicks) onFrameTicks(ticks);
        engine.Frame(double(ticks) / double(rate));
        backend_->Present();
        ++frame;
        if (afterFrame && !afterFrame()) break;
    }
    return {};
}

}  // namespace zarvel::platform
