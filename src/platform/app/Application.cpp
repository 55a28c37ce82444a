/*
 * Runs frames until a limit, Quit, the backend or a hook ends the loop. Events, scripted input and
 * gestures go in before the engine's frame, and presenting comes after it.
 */
#include "platform/app/Application.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"

namespace zarvel::platform {

std::string Application::Run(const Limits& limits) {
    auto& engine = Engine::Get();
    long frame = 0;
    while (!quit_) {
        if (limits.frames >= 0 && frame >= limits.frames) break;
        // The small margin lets a time just under the limit through rounding count as reached.
        if (limits.seconds >= 0 && Time::unscaledTime + 1e-9 >= limits.seconds) break;
        Input::BeginFrame();
        if (!backend_->PumpEvents()) break;
        if (beforeFrame) beforeFrame();
        KeyboardGestures::Poll();
        GestureSynth::ApplyFrame();
        engine.Frame(backend_->FrameDelta());
        backend_->Present();
        ++frame;
        if (afterFrame && !afterFrame()) break;
    }
    return {};
}

}  // namespace zarvel::platform
