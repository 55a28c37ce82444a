#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace zarvel::platform {

// A copy of the text or image on the same object drawn behind it, offset and in one
// colour: a drop shadow, or with outline four copies round it, so captions stay legible
// over the moving 3D view.
class Shadow : public Component {
public:
    Vec2 effectDistance{1.5f, -1.5f};  // canvas units
    Color effectColor{0, 0, 0, 0.5f};
    bool outline = false;
};

}  // namespace zarvel::platform
