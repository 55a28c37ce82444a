#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {

class GameObject;

struct PointerEventData {
    Vec2 position{0};           // screen pixels, y up
    Vec2 pressPosition{0};      // where the pointer went down
    Vec2 delta{0};              // movement since the last event
    GameObject* hit = nullptr;  // top-most raycast target under the pointer, if any
};

// A behaviour that takes pointer events. The event system gives each event to the first
// enabled target found from the top-most widget under the pointer up through its parents.
// Held comes every frame while the pointer stays down, to the target that got the press;
// click comes after up when the pointer is released over that same target. A target that
// wants drags (a scroll list) takes the gesture over once the pointer moves far enough:
// the press target then gets up and no click.
class PointerTarget : public Behaviour {
public:
    ~PointerTarget() override;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerHeld(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}

    virtual bool WantsDrag() const { return false; }
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}

    // Another press went elsewhere after this target was selected (text fields).
    virtual void OnDeselect() {}

    void OnDisable() override;
};

}  // namespace zarvel::platform
