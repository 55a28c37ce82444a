#pragma once

namespace zarvel::platform {

// Size of the drawing surface in pixels, and the screen-sleep setting.
class Screen {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    static inline int width = 540;
    static inline int height = 960;
    static inline int sleepTimeout = kSystemSetting;
};

}  // namespace zarvel::platform
