#pragma once
#include "platform/ui/Sprite.h"

namespace zarvel::platform {

// White shapes with smooth edges, made in memory, for panels, buttons and bars before
// (or instead of) drawn art. Each size is made once and shared.
class UiShapes {
public:
    // A rounded rectangle for sliced images: corners of the given radius in pixels.
    static Sprite RoundedRect(int radius);
    // A filled disc.
    static Sprite Circle(int diameter);
};

}  // namespace zarvel::platform
