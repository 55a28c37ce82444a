/*
 * Multiplies a small turn onto the local rotation, so the axis tilts with the object; speed 100
 * gives 2 degrees per 0.02 s.
 */
#include "ui/RotateQuads.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace zarvel {

using namespace platform;

void RotateQuads::FixedUpdate() {
    Turn(transform(), speedRotate);
}

void RotateQuads::Turn(Transform& t, float speedRotate) {
    const float step = glm::radians(speedRotate * Time::deltaTime);
    t.SetLocalRotation(t.localRotation() * glm::angleAxis(step, Vec3(0, 0, 1)));
}

}  // namespace zarvel
