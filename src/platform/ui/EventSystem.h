#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/ScreenLocator.h"
#include "platform/ui/PointerTarget.h"

namespace zarvel::platform {

class GameObject;

// Routes the pointer to the interface at the start of every frame, right after input:
// down, held, up, click and drags (see PointerTarget for the rules).
class EventSystem : public EngineSystem, public ScreenLocator {
public:
    std::optional<Vec2> ScreenCentreOf(GameObject* go) const override;
    EventSystem();
    ~EventSystem() override;
    int order() const override { return -100; }
    void BeginFrame() override;

    static EventSystem* current() { return current_; }

    // Top-most raycast target under a screen point over all canvases, or null.
    static GameObject* RaycastTop(Vec2 screen);
    // The target that would take a press at a screen point (what a scripted click hits).
    static PointerTarget* TargetAt(Vec2 screen);
    // Whether a press at the centre of go reaches go or one of its parents (a button's
    // label counts as its button); false when go is hidden or covered.
    static bool PressReaches(GameObject* go);

    PointerTarget* pressed() const { return press_; }
    PointerTarget* selected() const { return selected_; }
    void SetSelected(PointerTarget* t);
    // Drops every reference to a target that goes away or is disabled.
    void Forget(PointerTarget* t);

    // Pointer travel, in reference pixels, before a drag begins.
    float dragThreshold = 10;

private:
    static PointerTarget* HandlerFrom(GameObject* go, bool wantDrag);
    void Release(const PointerEventData& e);

    static inline EventSystem* current_ = nullptr;
    PointerTarget* press_ = nullptr;
    PointerTarget* dragTarget_ = nullptr;
    PointerTarget* selected_ = nullptr;
    bool pointerActive_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Vec2 pressPos_{0}, lastPos_{0};
};

}  // namespace zarvel::platform
