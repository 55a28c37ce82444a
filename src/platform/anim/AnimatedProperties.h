#pragma once
#include "platform/anim/AnimatorClip.h"
#include "platform/core/Math.h"

namespace zarvel::platform {

class GameObject;

// Writes the interface properties an animator clip drives (alpha, colour, anchored
// position). The interface layer implements it as one of its engine systems; without an
// interface in the engine those tracks have nothing to move.
class AnimatedProperties {
public:
    virtual ~AnimatedProperties() = default;
    virtual void SetAnimated(GameObject& go, AnimatorProperty property, Vec4 value) = 0;
};

}  // namespace zarvel::platform
