#pragma once
#include "platform/core/Math.h"

namespace zarvel::platform {

class Collider;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};  // surface normal at the point, facing the ray's origin side
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider is attached to, if any
};

}  // namespace zarvel::platform
