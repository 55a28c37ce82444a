#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace zarvel::platform {

class PhysicsWorld;

enum class ForceMode {
    Force,           // continuous, divided by mass, over the next step
    Acceleration,    // continuous, ignoring mass
    Impulse,         // at once, divided by mass
    VelocityChange,  // at once, ignoring mass
};

// A simulated body. The colliders on its object and on descendants without a body of
// their own move with it. A dynamic body writes its pose back to the transform after each
// step; moving the transform by hand teleports it at the next step. A kinematic body is
// moved only by its transform and pushes dynamic bodies out of the way. The object's
// origin is the centre of mass.
//
// Destroying the component takes the body out of the world at the end of the frame; its
// colliders then stay where they are as static colliders that follow their transforms.
//
// Trigger colliders under a body ride along as separate objects; mesh colliders stay
// static. When a body's solid colliders sit on different layers, Bullet pushes the body out
// of anything any of those layers collides with; callbacks and queries still go by each
// collider's own layer.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // clamped to a small positive value
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Smooths the drawn pose between physics steps: after Update, a dynamic body's
    // transform shows the pose between the last two steps, unless game code moved it
    // during the frame.
    bool interpolation() const { return interpolation_; }
    void SetInterpolation(bool on) { interpolation_ = on; }
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    float drag() const { return drag_; }
    float angularDrag() const { return angularDrag_; }
    void SetDrag(float drag);  // 0..1, fraction of speed lost per second
    void SetAngularDrag(float drag);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vec3& w);
    // Ignored on kinematic bodies. Wakes the body.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    // A sleeping body is not simulated until it is woken, touched by a moving collider, or
    // one of its contacts ends. Sleep also stops it; moving it by hand does not wake it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void Changed();

    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool interpolation_ = false;
    bool freezeRotation_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    // Kept while the body is out of the world.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    bool sleeping_ = false;
    void* record_ = nullptr;
};

}  // namespace zarvel::platform
