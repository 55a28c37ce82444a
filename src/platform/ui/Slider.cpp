#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace zarvel::platform {

float Slider::Clamp(float v) const {
    // The bounds may be reversed, but std::clamp needs them ordered. NaN would pass through it, so
    // it becomes the lower bound first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    // An unchanged value stops here, so a listener that sets the same value again doesn't loop.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetRange(float lo, float hi) {
    minValue = lo;
    maxValue = hi;
    SetValue(value_);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide zero by zero.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin.x = 0;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::Awake() {
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::FromPointer(Vec2 screen) {
    if (!interactable || !CanvasGroup::AllowsInteraction(gameObject())) return;
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    RectTransform::Frame f = rt->ComputeFrame();
    Vec2 local = Apply(glm::inverse(f.toScreen), screen);
    if (f.rect.size.x <= 0) return;
    SetNormalizedValue(std::clamp((local.x - f.rect.min.x) / f.rect.size.x, 0.f, 1.f));
}

void Slider::OnPointerDown(const PointerEventData& e) {
    FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    FromPointer(e.position);
}

void Slider::ForgetRect(const RectTransform* gone) {
    if (fillRect == gone) fillRect = nullptr;
    if (handleRect == gone) handleRect = nullptr;
}

}  // namespace zarvel::platform
