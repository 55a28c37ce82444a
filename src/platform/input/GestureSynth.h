#pragma once
#include <deque>
#include <string_view>

#include "platform/core/Math.h"

namespace zarvel::platform {

// Turns a named gesture into pointer events spread over the next frames, so that scripted
// runs and the keyboard reach the game through the same pointer path as a finger.
class GestureSynth {
public:
    enum class Swipe { Left, Right, Up, Down };
    // Press at the screen centre, move a quarter of the screen in that direction over two
    // frames, release on the fourth.
    static void QueueSwipe(Swipe dir);
    // Press and release at a point (release on the next frame).
    static void QueueTap(Vec2 at);
    // Two taps at the screen centre on consecutive frames.
    static void QueueDoubleTap();
    static bool ParseSwipe(std::string_view word, Swipe& out);
    // Applies this frame's queued events to Input. Called once a frame after the backend
    // has pumped its events.
    static void ApplyFrame();
    static bool idle() { return frames_.empty(); }
    static void Reset() { frames_.clear(); }

private:
    struct Event {
        enum Kind { Down, Move, Up } kind;
        Vec2 at;
    };
    static void At(size_t frame, Event e);
    static inline std::deque<std::deque<Event>> frames_;
};

// Arrow keys and WASD give the four swipes, the space bar the double tap.
class KeyboardGestures {
public:
    // Off while the keys move a focus through a menu instead.
    static inline bool enabled = true;
    static void Poll();
};

}  // namespace zarvel::platform
