#pragma once

namespace zarvel::platform {

// Whether a frame is presented: the interface's draw list built and the sound mixed. A run
// that is re-played only for its result (a replay's verification) turns it off before
// anything starts. Nothing the game reads comes from either, so the run itself is the same.
class Presentation {
public:
    static bool on() { return on_; }
    static void Set(bool on) { on_ = on; }

private:
    static inline bool on_ = true;
};

}  // namespace zarvel::platform
