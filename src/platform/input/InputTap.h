#pragma once
#include <functional>

#include "platform/input/InputEvent.h"

namespace zarvel::platform {

// Listens to the input that comes from outside the game: what the backend pumps and what a
// script feeds, between Open and Close each frame. Gestures the game makes itself (the
// autoplay player, the keyboard's swipes) come after Close and are not heard: they follow
// from what was heard. While a replay plays, live input in that window is dropped and the
// replay's events go in through Apply instead.
class InputTap {
public:
    using Listener = std::function<void(const InputEvent&)>;
    static void SetListener(Listener listener) { listener_ = std::move(listener); }
    static void SetLiveBlocked(bool blocked) { blocked_ = blocked; }
    static void Open() { open_ = true; }
    static void Close() { open_ = false; }

    // Called by the input layer for each event; false when the event is to be dropped.
    static bool Pass(const InputEvent& e);
    // Feeds a recorded event as if it had come live.
    static void Apply(const InputEvent& e);
    static void Reset();

private:
    static inline Listener listener_;
    static inline bool open_ = false, blocked_ = false, applying_ = false;
};

}  // namespace zarvel::platform
