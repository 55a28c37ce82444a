#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace zarvel::platform {

enum class Key { Back, Left, Right, Up, Down, Space, Enter, Backspace, Tab };

// One pointer (mouse or first touch) and a few keys, sampled once a frame.
// Coordinates are screen pixels with y up, origin at the bottom left.
class Input {
public:
    // Called by backends and scripted input before the frame's updates.
    static void BeginFrame();
    static void PointerDown(Vec2 pos);
    static void PointerMove(Vec2 pos);
    static void PointerUp();
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static void TextTyped(const std::string& utf8);
    // Mouse wheel notches this frame, positive away from the player (scrolls up).
    static void Scroll(float notches);

    // Read by game code and the interface.
    static bool GetMouseButtonDown() { return down_; }
    static bool GetMouseButton() { return held_; }
    static bool GetMouseButtonUp() { return up_; }
    static Vec2 mousePosition() { return position_; }
    static int touchCount() { return held_ || down_ ? 1 : 0; }
    static bool GetKeyDown(Key k);
    static bool GetKey(Key k);
    static const std::string& typedText() { return typed_; }
    static float scrollDelta() { return scroll_; }
    // A key by its script name (back, tab, enter, space, left, right, up, down).
    static bool KeyFromName(const std::string& name, Key& out);
    static void Reset();

private:
    static inline bool down_ = false, held_ = false, up_ = false;
    static inline bool pendingUp_ = false;
    static inline Vec2 position_{0};
    static inline unsigned keysHeld_ = 0, keysDown_ = 0;
    static inline std::string typed_;
    static inline float scroll_ = 0;
};

}  // namespace zarvel::platform
