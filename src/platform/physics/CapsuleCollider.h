#pragma once
#include "platform/physics/Collider.h"

namespace zarvel::platform {

// A capsule along one local axis. height is end to end and never below two radii; the
// axis scale stretches the height, the larger of the other two the radius.
class CapsuleCollider : public Collider {
public:
    const Vec3& center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetCenter(const Vec3& c);
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);  // 0 x, 1 y, 2 z
    ColliderShape shape() const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace zarvel::platform
