#pragma once

namespace zarvel {

// The back key (Escape, or the device's back key) goes to one owner per press: the first
// behaviour that takes it this frame. A dialog opened by the press cannot take the same
// press and close again.
class BackKey {
public:
    // Went down this frame and nobody has taken it yet.
    static bool Pressed();
    static void Take();
};

}  // namespace zarvel
