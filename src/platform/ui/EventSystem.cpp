/*
 * Turns the mouse state of each frame into calls on pointer targets. A press looks up two handlers
 * from the object hit, one for the press and one that wants drags, and both are kept until the
 * release or until Forget drops them. Travel past the threshold starts a drag, which can take the
 * gesture away from the pressed target. Callbacks may change these members at any point, so they
 * are tested again after each call.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace zarvel::platform {

EventSystem::EventSystem() {
    current_ = this;
}

EventSystem::~EventSystem() {
    // A system created later has taken over current_, and then it stays.
    if (current_ == this) current_ = nullptr;
}

GameObject* EventSystem::RaycastTop(Vec2 screen) {
    auto canvases = Canvas::Active();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* top = nullptr;
        (*it)->Walk([&](const Canvas::Node& n) {
            if (!n.rect || !n.blocksRaycasts) return;
            auto* g = n.object->GetComponent<Graphic>();
            if (!g || !g->enabled() || !g->raycastTarget) return;
            if (n.clipped && !n.clip.Contains(screen)) return;
            // The point goes back into the widget's own space, so a rotated or scaled widget is
            // tested by its true shape.
            Vec2 local = Apply(glm::inverse(n.frame.toScreen), screen);
            if (n.frame.rect.Contains(local)) top = n.object;  // later in the walk is on top
        });
        // Canvases are tried front to back, so the first with a hit hides those behind it.
        if (top) return top;
    }
    return nullptr;
}

PointerTarget* EventSystem::HandlerFrom(GameObject* go, bool wantDrag) {
    // Climbs from the hit object to the root, so a press on a label finds the button that holds
    // it.
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        for (auto* h : t->gameObject()->GetComponents<PointerTarget>())
            if (h->isActiveAndEnabled() && (!wantDrag || h->WantsDrag())) return h;
    return nullptr;
}

PointerTarget* EventSystem::TargetAt(Vec2 screen) {
    return HandlerFrom(RaycastTop(screen), false);
}

bool EventSystem::PressReaches(GameObject* go) {
    // Qualified because the member of the same name hides the free function here.
    auto centre = platform::ScreenCentreOf(go);
    if (!centre || !go->activeInHierarchy()) return false;
    PointerTarget* t = TargetAt(*centre);
    if (!t) return false;
    Transform* owner = &t->gameObject()->transform();
    return owner == &go->transform() || go->transform().IsChildOf(owner);
}

void EventSystem::SetSelected(PointerTarget* t) {
    if (selected_ == t) return;
    PointerTarget* old = selected_;
    // Changed before the callback: an InputField that gets OnDeselect checks whether it is still
    // selected, and would otherwise call back in here.
    selected_ = t;
    if (old) old->OnDeselect();
}

void EventSystem::Forget(PointerTarget* t) {
    if (press_ == t) press_ = nullptr;
    if (dragTarget_ == t) {
        dragTarget_ = nullptr;
        dragging_ = false;
    }
    if (selected_ == t) selected_ = nullptr;
}

void EventSystem::Release(const PointerEventData& e) {
    // Callbacks may disable targets; Forget then clears the members read below.
    bool click = eligibleForClick_;
    bool wasDragging = dragging_;
    pointerActive_ = eligibleForClick_ = false;
    if (PointerTarget* press = press_) {
        press->OnPointerUp(e);
        // A click needs the release to land on the handler that took the press.
        if (click && press_ == press && HandlerFrom(e.hit, false) == press)
            press->OnPointerClick(e);
    }
    if (wasDragging && dragTarget_) dragTarget_->OnEndDrag(e);
    press_ = dragTarget_ = nullptr;
    dragging_ = false;
}

void EventSystem::BeginFrame() {
    Vec2 pos = Input::mousePosition();
    PointerEventData e;
    e.position = pos;
    e.pressPosition = pressPos_;
    e.delta = pos - lastPos_;

    // The second test ends a press whose up event was not seen.
    if (pointerActive_ && (Input::GetMouseButtonUp() || !Input::GetMouseButton())) {
        e.hit = RaycastTop(pos);
        Release(e);
        lastPos_ = pos;
        // An up and a down in one frame end the old press and go on to start the new one.
        if (!Input::GetMouseButtonDown()) return;
    }

    if (Input::GetMouseButtonDown()) {
        pointerActive_ = true;
        pressPos_ = lastPos_ = pos;
        e.pressPosition = pos;
        e.delta = Vec2(0);
        e.hit = RaycastTop(pos);
        press_ = HandlerFrom(e.hit, false);
        dragTarget_ = HandlerFrom(e.hit, true);
        dragging_ = false;
        eligibleForClick_ = true;
        // Pressing elsewhere takes the selection away, which ends the edit of a focused
        // InputField.
        if (selected_ && selected_ != press_) SetSelected(nullptr);
        if (press_) press_->OnPointerDown(e);
        return;
    }

    if (!pointerActive_ || !Input::GetMouseButton()) return;
    if (!dragging_ && dragTarget_) {
        float scale = 1;
        auto canvases = Canvas::Active();
        if (!canvases.empty()) scale = canvases.front()->scaleFactor();
        // The threshold is in reference units: at scale 2, 10 becomes 20 screen pixels.
        if (glm::length(pos - pressPos_) > dragThreshold * scale) {
            dragging_ = true;
            // Another target takes over the gesture, so the pressed one gets its up but no click.
            if (press_ && press_ != dragTarget_) {
                PointerTarget* p = press_;
                press_ = nullptr;
                eligibleForClick_ = false;
                p->OnPointerUp(e);
            }
            if (dragTarget_) dragTarget_->OnBeginDrag(e);
        }
    }
    if (dragging_ && dragTarget_) dragTarget_->OnDrag(e);
    if (press_) press_->OnPointerHeld(e);
    lastPos_ = pos;
}

std::optional<Vec2> EventSystem::ScreenCentreOf(GameObject* go) const {
    return platform::ScreenCentreOf(go);
}

}  // namespace zarvel::platform
