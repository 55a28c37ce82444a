#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace zarvel::platform {

// One thing the player did, as it reached the input layer: a pointer or key event, typed
// text, a wheel turn, a new window size, or a gesture queued by a script. A replay is the
// list of these with the frame each arrived on.
struct InputEvent {
    enum class Kind : uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        Text,
        Scroll,
        Resize,
        QueueSwipe,
        QueueTap,
    };
    static constexpr int kKindCount = 10;

    InputEvent() = default;
    explicit InputEvent(Kind k, float px = 0, float py = 0, int c = 0, int c2 = 0,
                        std::string t = {})
        : kind(k), x(px), y(py), code(c), code2(c2), text(std::move(t)) {}

    Kind kind = Kind::PointerUp;
    float x = 0, y = 0;  // pointer or tap position; the wheel notches in x
    int code = 0;        // key, swipe direction, or the new width
    int code2 = 0;       // the new height
    std::string text;

    bool operator==(const InputEvent&) const = default;
};

}  // namespace zarvel::platform
