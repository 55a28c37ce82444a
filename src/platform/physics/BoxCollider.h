/*
 * A box collider given by centre and full size in local space, one unit a side until SetSize is
 * called.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace zarvel::platform {

class BoxCollider : public Collider {
public:
    const Vec3& center() const { return center_; }
    const Vec3& size() const { return size_; }
    void SetCenter(const Vec3& c);
    void SetSize(const Vec3& s);
    ColliderShape shape() const override;

private:
    Vec3 center_{0};
    Vec3 size_{1};
};

}  // namespace zarvel::platform
