#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Bounds.h"

namespace zarvel::platform {

class PhysicsWorld;
class Rigidbody;
struct MeshData;

// Geometry of a collider in its own object's space, before the object's scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0};
    Vec3 size{1};         // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule, end to end
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const MeshData> mesh;
};

// Base of all colliders. A collider belongs to the nearest enabled Rigidbody on its object
// or an ancestor; without one it is static and follows its transform, which is how the
// moving track is built. Changes of size, centre, trigger flag, layer, scale and parent
// take effect at the next physics step; when only a farther ancestor moves to or from a
// body, the collider follows once it is next enabled.
//
// Contacts (delivered by PhysicsWorld after each step):
// - Solid pairs raise OnCollisionEnter/Exit, pairs where either side is a trigger raise
//   OnTriggerEnter/Exit, on the behaviours of the collider's object and, when different,
//   of the object carrying its rigidbody. Only behaviours that are active and enabled at
//   delivery receive them.
// - Pairs form only where at least one side has a rigidbody: static colliders never report
//   contacts with each other.
// - A collider that is disabled, or whose object is deactivated, while touching leaves
//   the world at once; at the next step each of its contacts ends with one exit to every
//   receiver still live on either side (so the deactivated object itself hears nothing).
//   Re-enabled before that step, the contact simply goes on. A collider destroyed while
//   touching drops its contacts with no exit, since it cannot be named any more:
//   deactivate it first when the partner must hear of it.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // The body this collider moves with, or null.
    Rigidbody* attachedRigidbody() const { return attached_; }
    // World-space box around the collider as its transform stands now.
    Bounds bounds() const;

    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Subclasses call this when their geometry changes.
    void MarkShapeChanged() { ++shapeVersion_; }

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    uint32_t shapeVersion_ = 1;
    Rigidbody* attached_ = nullptr;
    void* record_ = nullptr;  // the world's bookkeeping while registered
    uint64_t order_ = 0;      // creation order in the world: callbacks follow it
};

}  // namespace zarvel::platform
