#pragma once
#include <optional>

#include "platform/core/Math.h"

namespace zarvel::platform {

class GameObject;

// Where an interface object sits on screen, for scripted clicks. The interface layer's
// event system implements it; the scripted input finds it among the engine's systems.
class ScreenLocator {
public:
    virtual ~ScreenLocator() = default;
    // Screen centre of go in pixels (y up), or nothing when go is no interface object.
    virtual std::optional<Vec2> ScreenCentreOf(GameObject* go) const = 0;
};

}  // namespace zarvel::platform
