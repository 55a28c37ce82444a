/*
 * Keeps a body's settings and passes state changes to the current PhysicsWorld. Mass, drag and the
 * flags are stored here first, then announced through Changed(). Velocity and sleep go straight to
 * the world while one exists; the local fields serve reads and writes only when there is none.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"

namespace zarvel::platform {
namespace {
constexpr float kMinMass = 1e-4f;

// The finite test comes first because std::clamp would let NaN through. Infinity therefore gives
// 0, not 1, while 1.5 gives 1.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::Changed() {
    if (auto* w = PhysicsWorld::Current()) w->BodySettingsChanged(this);
}

void Rigidbody::SetMass(float mass) {
    // Zero and negative masses become kMinMass, so the division in AddForce stays defined; NaN and
    // infinity become 1.
    mass_ = std::isfinite(mass) ? std::max(mass, kMinMass) : 1.f;
    Changed();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    Changed();
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    Changed();
}

// There is no early return for an equal value, so freezing again stops the spin again.
void Rigidbody::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (freeze) SetAngularVelocity(Vec3(0));
    Changed();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = Clamp01(drag);
    Changed();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = Clamp01(drag);
    Changed();
}

Vec3 Rigidbody::velocity() const {
    auto* w = PhysicsWorld::Current();
    return w ? w->BodyVelocity(this, false) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (auto* w = PhysicsWorld::Current())
        w->SetBodyVelocity(this, v, false);
    else
        velocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
    auto* w = PhysicsWorld::Current();
    return w ? w->BodyVelocity(this, true) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
    if (auto* w = PhysicsWorld::Current())
        w->SetBodyVelocity(this, v, true);
    else
        angularVelocity_ = v;
}

// Without a world, an impulse of 6 on mass 2 adds 3 to the velocity, and modes other than these
// two are dropped.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (auto* w = PhysicsWorld::Current())
        w->AddBodyForce(this, force, mode);
    else if (mode == ForceMode::VelocityChange)
        velocity_ += force;
    else if (mode == ForceMode::Impulse)
        velocity_ += force / mass_;
}

void Rigidbody::Sleep() {
    if (auto* w = PhysicsWorld::Current())
        w->SetBodySleeping(this, true);
    else
        sleeping_ = true;
}

void Rigidbody::WakeUp() {
    if (auto* w = PhysicsWorld::Current())
        w->SetBodySleeping(this, false);
    else
        sleeping_ = false;
}

bool Rigidbody::IsSleeping() const {
    auto* w = PhysicsWorld::Current();
    return w ? w->IsBodySleeping(this) : sleeping_;
}

// Get() creates a missing world; the removal paths use Current() so that teardown never brings one
// back.
void Rigidbody::OnEnable() {
    PhysicsWorld::Get().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
    if (auto* w = PhysicsWorld::Current()) w->RemoveBody(this);
}

}  // namespace zarvel::platform
