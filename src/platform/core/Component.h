#pragma once
#include <cstdint>

namespace zarvel::platform {

class GameObject;
class Transform;

// Anything attached to a GameObject. Lifecycle calls come from the engine: Awake once when
// the object is first active, OnEnable/OnDisable as the component becomes live or not,
// OnDestroy before it goes away.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True once Destroy was asked for this component or its object.
    bool IsDestroyed() const { return destroyed_; }
    // The slot in LiveSlots that tells handles whether this component still lives.
    uint32_t LiveSlot() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;
    void Attach(GameObject* go) { gameObject_ = go; }
    // Brings OnEnable/OnDisable in line with isActiveAndEnabled().
    void SyncEnabled();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable called and not yet undone
    bool destroyed_ = false;
    mutable uint32_t liveSlot_ = 0;  // 0 until the first handle
};

}  // namespace zarvel::platform
