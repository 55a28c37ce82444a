#include "platform/input/InputTap.h"

#include "platform/core/Screen.h"
#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"

namespace zarvel::platform {

bool InputTap::Pass(const InputEvent& e) {
    if (applying_ || !open_) return true;
    if (blocked_) return false;
    if (listener_) listener_(e);
    return true;
}

void InputTap::Apply(const InputEvent& e) {
    applying_ = true;
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PointerDown:
            Input::PointerDown({e.x, e.y});
            break;
        case K::PointerMove:
            Input::PointerMove({e.x, e.y});
            break;
        case K::PointerUp:
            Input::PointerUp();
            break;
        case K::KeyDown:
            Input::KeyDown(Key(e.code));
            break;
        case K::KeyUp:
            Input::KeyUp(Key(e.code));
            break;
        case K::Text:
            Input::TextTyped(e.text);
            break;
        case K::Scroll:
            Input::Scroll(e.x);
            break;
        case K::Resize:
            Screen::width = e.code;
            Screen::height = e.code2;
            break;
        case K::QueueSwipe:
            GestureSynth::QueueSwipe(GestureSynth::Swipe(e.code));
            break;
        case K::QueueTap:
            GestureSynth::QueueTap({e.x, e.y});
            break;
    }
    applying_ = false;
}

void InputTap::Reset() {
    listener_ = nullptr;
    open_ = blocked_ = applying_ = false;
}

}  // namespace zarvel::platform
