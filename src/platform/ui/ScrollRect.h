#pragma once
#include "platform/ui/PointerTarget.h"
#include "platform/ui/RectReferrer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace zarvel::platform {

// A vertical list that the pointer drags, that keeps gliding after release (inertia)
// and springs back inside its bounds; what lies outside the viewport is cut away. The
// content is a child of the viewport (by default the scroll rect itself), usually
// anchored at the top. A content or viewport that is destroyed is dropped (the list then
// stands still until it is given another).
class ScrollRect : public PointerTarget, public RectReferrer {
public:
    enum class Movement { Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float elasticity = 0.1f;          // seconds to spring back
    Movement movementType = Movement::Elastic;
    float wheelStep = 60;  // reference units per wheel notch
    UiEvent<Vec2> onValueChanged;

    Vec2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float t);
    void StopMovement() { velocity_ = Vec2(0); }

    bool WantsDrag() const override { return true; }
    void Awake() override;
    void LateUpdate() override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void ForgetRect(const RectTransform* gone) override;

private:
    RectTransform* view() const;
    // How far the content must move to sit inside the viewport (viewport units).
    Vec2 Overshoot(Vec2 contentPos) const;
    // Content rectangle in viewport units with the content at contentPos.
    UiRect ContentBounds(Vec2 contentPos) const;
    float CanvasScale() const;
    void SetContentPosition(Vec2 p);

    bool dragging_ = false;
    Vec2 velocity_{0};
    Vec2 dragStartPointer_{0};
    Vec2 dragStartContent_{0};
    Vec2 prevContent_{0};
};

}  // namespace zarvel::platform
