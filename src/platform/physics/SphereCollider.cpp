/*
 * Each setter stores its value and marks the shape changed, while shape() builds a fresh
 * description from the stored centre and radius.
 */
#include "platform/physics/SphereCollider.h"

namespace zarvel::platform {

void SphereCollider::SetCenter(const Vec3& c) {
    center_ = c;
    MarkShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

}  // namespace zarvel::platform
