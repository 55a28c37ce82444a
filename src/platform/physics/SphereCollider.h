#pragma once
#include "platform/physics/Collider.h"

namespace zarvel::platform {

// A sphere; under a non-uniform scale the largest axis sets the radius.
class SphereCollider : public Collider {
public:
    const Vec3& center() const { return center_; }
    float radius() const { return radius_; }
    void SetCenter(const Vec3& c);
    void SetRadius(float r);
    ColliderShape shape() const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

}  // namespace zarvel::platform
