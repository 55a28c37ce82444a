/*
 * Forwards static queries and settings to the current physics world and holds no state of its own.
 * The calls look the world up through PhysicsWorld::Get, which adds one to the engine if none
 * exists yet, so even a plain gravity read can create it. The list queries fill a local vector and
 * return it.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace zarvel::platform {

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, triggers,
                                       nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
    return out;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, triggers, out);
    return out;
}

// The world stores which layers do collide, so the flag is inverted here and again in the getter.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Get().SetLayerCollision(a, b, !ignore);
}

// A layer outside 0 to 31 reads as ignored, because the world answers false for it.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return !PhysicsWorld::Get().LayersCollide(a, b);
}

Vec3 Physics::gravity() {
    return PhysicsWorld::Get().gravity();
}

void Physics::SetGravity(const Vec3& g) {
    PhysicsWorld::Get().SetGravity(g);
}

}  // namespace zarvel::platform
