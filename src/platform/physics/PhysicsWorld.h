#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"

namespace zarvel::platform {

class Collider;
class Rigidbody;
enum class ForceMode;

// The physics system on Bullet. Added to the engine by the first collider or body that
// needs it (or explicitly with Engine::AddSystem<PhysicsWorld>()).
//
// Each FixedStep, after the behaviours' FixedUpdate:
//  1. colliders and bodies whose transform, shape, layer or trigger flag changed since the
//     last step are pushed to Bullet (Transform::changeStamp tells what moved);
//  2. Bullet steps by Time::fixedDeltaTime;
//  3. awake dynamic bodies write their pose back to their transform;
//  4. the touching collider pairs are compared with those of the previous step and the
//     callbacks run on the main thread: first every enter (collisions and triggers, in the
//     order the colliders joined the world), then every exit. Enters come first so that a body
//     stepping from one floor onto the next hears of the new floor before it leaves the old one.
//
// Pairs between two colliders without a body are never formed, so the track's hundreds of
// colliders cost nothing against each other. The runner is a dynamic body (gravity can be
// switched off while it is driven by hand) or a kinematic one; both form pairs with the
// static track colliders, including triggers, because our pair filter lets any pair with
// a body through (Bullet's default filter would drop kinematic-static pairs).
//
// Triggers are plain collision objects without contact response: their contact manifolds
// tell the overlap, so no ghost objects are needed.
//
// Components join and leave the Bullet world when they are enabled and disabled. No game
// code ever runs inside the Bullet step, so nothing is removed in the middle of Bullet's
// iteration; contacts found by a step are delivered even when a callback earlier in the
// same batch disabled one of the parties.
class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the running engine, added when missing. Add it at start-up: adding it
    // from inside another system's hook would change the engine's list mid-iteration.
    static PhysicsWorld& Get();
    // The world of the running engine, or null.
    static PhysicsWorld* Current();

    int order() const override { return -100; }
    void BeginFrame() override;
    void FixedStep() override;
    void AfterUpdate() override;

    // Timings of the last FixedStep, for benchmarks and the profiler overlay.
    struct StepStats {
        double stepSeconds = 0;    // the whole FixedStep
        double bulletSeconds = 0;  // Bullet's stepSimulation alone
        int movedColliders = 0;
        int touchingPairs = 0;
    };
    const StepStats& lastStep() const { return stats_; }

    // Queries (see Physics).
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                 QueryTriggers triggers, RaycastHit* hit);
    void RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t mask,
                    QueryTriggers triggers, std::vector<RaycastHit>& out);
    void OverlapSphere(const Vec3& center, float radius, uint32_t mask, QueryTriggers triggers,
                       std::vector<Collider*>& out);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    Vec3 gravity() const;
    void SetGravity(const Vec3& g);

    // Hooks for the components.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ForgetCollider(Collider* c);  // the collider is going away for good
    void TriggerChanged(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void BodySettingsChanged(Rigidbody* rb);
    Vec3 BodyVelocity(const Rigidbody* rb, bool angular) const;
    void SetBodyVelocity(Rigidbody* rb, const Vec3& v, bool angular);
    void AddBodyForce(Rigidbody* rb, const Vec3& f, ForceMode mode);
    void SetBodySleeping(Rigidbody* rb, bool sleep);
    bool IsBodySleeping(const Rigidbody* rb) const;
    static uint64_t OrderOf(const Collider* c);  // when it first joined a world

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    StepStats stats_;
};

}  // namespace zarvel::platform
