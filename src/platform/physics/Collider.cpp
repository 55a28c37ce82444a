/*
 * Ties a collider to the physics world and computes its world-space box. Enabling registers it,
 * disabling removes it, and destruction makes the world forget it. bounds maps the subclass's
 * shape through the object's current matrix and does not consult the world.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/data/MeshData.h"
#include "platform/physics/PhysicsWorld.h"

namespace zarvel::platform {
namespace {

// Half extents of a local box after an affine map: the absolute matrix trick.
Vec3 MapExtents(const Mat4& m, const Vec3& half) {
    glm::mat3 a(m);
    // Absolute values make the axes add their reach instead of cancelling: a square of half size 1
    // turned 45 degrees gets 1.414.
    for (int c = 0; c < 3; ++c) a[c] = glm::abs(a[c]);
    return a * half;
}

}  // namespace

Collider::~Collider() {
    // Current can be null, and then there is nothing to forget.
    if (auto* w = PhysicsWorld::Current()) w->ForgetCollider(this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (auto* w = PhysicsWorld::Current()) w->TriggerChanged(this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().AddCollider(this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveCollider(this);
}

void Collider::OnDestroy() {
    if (auto* w = PhysicsWorld::Current()) w->ForgetCollider(this);
}

Bounds Collider::bounds() const {
    const Mat4& m = transform().localToWorldMatrix();
    ColliderShape s = shape();
    Vec3 center = Vec3(m * Vec4(s.center, 1));
    // The length of each matrix column is the scale along that local axis.
    Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return {center, MapExtents(m, glm::abs(s.size) * 0.5f)};
        case ColliderShape::Kind::Sphere: {
            float r = std::abs(s.radius) * std::max({scale.x, scale.y, scale.z});
            return {center, Vec3(r)};
        }
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(s.direction, 0, 2);
            float across = 0;
            for (int i = 0; i < 3; ++i)
                if (i != axis) across = std::max(across, scale[i]);
            float r = std::abs(s.radius) * across;
            // Half the length of the straight part: height 2, radius 0.5 and scale 1 give 0.5. A
            // height below two radii gives 0, which leaves a sphere.
            float half = std::max(std::abs(s.height) * scale[axis] * 0.5f - r, 0.f);
            // An axis scaled to zero has no direction, and dividing by its scale would give NaN.
            Vec3 dir = scale[axis] > 0 ? Vec3(m[axis]) / scale[axis] : Vec3(0);
            return {center, glm::abs(dir) * half + Vec3(r)};
        }
        case ColliderShape::Kind::Mesh: {
            if (!s.mesh || s.mesh->positions.empty()) return {center, Vec3(0)};
            Vec3 lo(s.mesh->positions[0]), hi(lo);
            for (const Vec3& p : s.mesh->positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // The centre comes from the vertices here, not from s.center.
            return {Vec3(m * Vec4((lo + hi) * 0.5f, 1)), MapExtents(m, (hi - lo) * 0.5f)};
        }
    }
    return {center, Vec3(0)};
}

}  // namespace zarvel::platform
