/*
 * Stores the box's local centre and size, marks the shape as changed on each set, and copies both
 * into a ColliderShape.
 */
#include "platform/physics/BoxCollider.h"

namespace zarvel::platform {

void BoxCollider::SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeChanged();
}

void BoxCollider::SetSize(const Vec3& s) {
    size_ = s;
    MarkShapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

}  // namespace zarvel::platform
