#include "platform/input/Input.h"

#include <utility>

#include "platform/input/InputTap.h"

namespace zarvel::platform {

void Input::BeginFrame() {
    down_ = false;
    keysDown_ = 0;
    typed_.clear();
    scroll_ = 0;
    // A press and release within one frame still shows the press for that frame; the
    // release is reported on the next.
    up_ = pendingUp_;
    if (pendingUp_) held_ = false;
    pendingUp_ = false;
}

void Input::PointerDown(Vec2 pos) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::PointerDown, pos.x, pos.y})) return;
    position_ = pos;
    down_ = true;
    held_ = true;
}

void Input::PointerMove(Vec2 pos) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::PointerMove, pos.x, pos.y})) return;
    position_ = pos;
}

void Input::PointerUp() {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::PointerUp})) return;
    if (!held_) return;
    if (down_) {
        pendingUp_ = true;  // pressed this very frame: release next frame
        return;
    }
    up_ = true;
    held_ = false;
}

void Input::KeyDown(Key k) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::KeyDown, 0, 0, int(k)})) return;
    unsigned bit = 1u << unsigned(k);
    if (!(keysHeld_ & bit)) keysDown_ |= bit;
    keysHeld_ |= bit;
}

void Input::KeyUp(Key k) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::KeyUp, 0, 0, int(k)})) return;
    keysHeld_ &= ~(1u << unsigned(k));
}

void Input::TextTyped(const std::string& utf8) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::Text, 0, 0, 0, 0, utf8})) return;
    typed_ += utf8;
}

void Input::Scroll(float notches) {
    if (!InputTap::Pass(InputEvent{InputEvent::Kind::Scroll, notches})) return;
    scroll_ += notches;
}

bool Input::KeyFromName(const std::string& name, Key& out) {
    static const std::pair<const char*, Key> names[] = {
        {"back", Key::Back}, {"tab", Key::Tab},     {"enter", Key::Enter}, {"space", Key::Space},
        {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up},       {"down", Key::Down},
    };
    for (auto& [n, k] : names)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

bool Input::GetKeyDown(Key k) {
    return keysDown_ & (1u << unsigned(k));
}

bool Input::GetKey(Key k) {
    return keysHeld_ & (1u << unsigned(k));
}

void Input::Reset() {
    down_ = held_ = up_ = pendingUp_ = false;
    position_ = Vec2(0);
    keysHeld_ = keysDown_ = 0;
    typed_.clear();
    scroll_ = 0;
}

}  // namespace zarvel::platform
