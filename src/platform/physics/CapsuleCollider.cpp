/*
 * Stores the capsule's local dimensions, marks the shape as changed on each set, and copies them
 * into a ColliderShape on request.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace zarvel::platform {

void CapsuleCollider::SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // An axis out of range goes to the nearest valid one, so 5 becomes 2 and -1 becomes 0.
    direction_ = std::clamp(axis, 0, 2);
    MarkShapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

}  // namespace zarvel::platform
