#pragma once

namespace zarvel::platform {

// Game clock. Game time advances by the frame time times the time scale; a scale of 0
// freezes game time, timers, tasks waiting on seconds, and fixed steps.
class Time {
public:
    static inline float deltaTime =
        0;  // scaled seconds of this frame (fixed step inside FixedUpdate)
    static inline float unscaledDeltaTime = 0;  // real seconds of this frame
    static inline float fixedDeltaTime = 0.02f;
    static inline float timeScale = 1;
    static inline double time = 0;          // game seconds since start
    static inline double fixedTime = 0;     // game seconds of the last fixed step
    static inline double unscaledTime = 0;  // real seconds since start
    static inline long frameCount = 0;      // number of the current frame, counted from 1
    static inline bool inFixedStep = false;
    static inline int targetFrameRate = 60;
    static inline bool vSync = false;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0;
        fixedDeltaTime = 0.02f;
        timeScale = 1;
        time = fixedTime = unscaledTime = 0;
        frameCount = 0;
        inFixedStep = false;
        targetFrameRate = 60;
        vSync = false;
    }
};

}  // namespace zarvel::platform
