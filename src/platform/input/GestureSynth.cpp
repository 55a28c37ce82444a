#include "platform/input/GestureSynth.h"

#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputTap.h"

namespace zarvel::platform {

void GestureSynth::At(size_t frame, Event e) {
    // Gestures queued while another is playing start after it.
    if (frames_.size() <= frame) frames_.resize(frame + 1);
    frames_[frame].push_back(e);
}

void GestureSynth::QueueSwipe(Swipe dir) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::QueueSwipe, 0, 0, int(dir)})) return;
    Vec2 c(Screen::width * 0.5f, Screen::height * 0.5f);
    Vec2 d(0);
    switch (dir) {
        case Swipe::Left:
            d = {-Screen::width * 0.25f, 0};
            break;
        case Swipe::Right:
            d = {Screen::width * 0.25f, 0};
            break;
        case Swipe::Up:
            d = {0, Screen::height * 0.25f};
            break;
        case Swipe::Down:
            d = {0, -Screen::height * 0.25f};
            break;
    }
    size_t base = frames_.size();
    At(base, {Event::Down, c});
    At(base + 1, {Event::Move, c + d * 0.5f});
    At(base + 2, {Event::Move, c + d});
    At(base + 3, {Event::Up, c + d});
}

void GestureSynth::QueueTap(Vec2 at) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::QueueTap, at.x, at.y})) return;
    size_t base = frames_.size();
    At(base, {Event::Down, at});
    At(base + 1, {Event::Up, at});
}

void GestureSynth::QueueDoubleTap() {
    Vec2 c(Screen::width * 0.5f, Screen::height * 0.5f);
    QueueTap(c);
    QueueTap(c);
}

// Leaves out untouched when the word is unknown; words are matched in lower case only.
bool GestureSynth::ParseSwipe(std::string_view w, Swipe& out) {
    if (w == "left")
        out = Swipe::Left;
    else if (w == "right")
        out = Swipe::Right;
    else if (w == "up")
        out = Swipe::Up;
    else if (w == "down")
        out = Swipe::Down;
    else
        return false;
    return true;
}

void GestureSynth::ApplyFrame() {
    if (frames_.empty()) return;
    for (auto& e : frames_.front()) {
        switch (e.kind) {
            case Event::Down:
                Input::PointerDown(e.at);
                break;
            case Event::Move:
                Input::PointerMove(e.at);
                break;
            case Event::Up:
                // Input::PointerUp takes no position, so the release point has to be set first.
                Input::PointerMove(e.at);
                Input::PointerUp();
                break;
        }
    }
    frames_.pop_front();
}

void KeyboardGestures::Poll() {
    if (!enabled) return;
    if (Input::GetKeyDown(Key::Left)) GestureSynth::QueueSwipe(GestureSynth::Swipe::Left);
    if (Input::GetKeyDown(Key::Right)) GestureSynth::QueueSwipe(GestureSynth::Swipe::Right);
    if (Input::GetKeyDown(Key::Up)) GestureSynth::QueueSwipe(GestureSynth::Swipe::Up);
    if (Input::GetKeyDown(Key::Down)) GestureSynth::QueueSwipe(GestureSynth::Swipe::Down);
    if (Input::GetKeyDown(Key::Space)) GestureSynth::QueueDoubleTap();
}

}  // namespace zarvel::platform
