#pragma once
#include <vector>

#include "platform/core/Math.h"

namespace zarvel::platform {

class Collider;
class GameObject;
class Rigidbody;

// One point where two colliders touch, in world space.
struct ContactPoint {
    Vec3 point{0};
    // Points away from the other collider: the way this collider is pushed out.
    Vec3 normal{0};
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a behaviour learns about a solid contact. Seen from the receiving side: collider,
// gameObject and rigidbody are the other party's. Valid for the duration of the callback;
// copy what must be kept.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // null when the other collider has no body
    Vec3 relativeVelocity{0};        // the other's velocity minus ours
    // Filled on enter; empty on exit, since the colliders no longer touch.
    std::vector<ContactPoint> contacts;
};

}  // namespace zarvel::platform
