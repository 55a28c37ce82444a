#pragma once
#include "platform/ui/PointerTarget.h"
#include "platform/ui/RectReferrer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace zarvel::platform {

// A value between minValue and maxValue, set by pressing or dragging along the slider
// from left to right. The fill rectangle's right anchor and the handle's anchors follow
// the value. The value is always clamped (and rounded with wholeNumbers).
class Slider : public PointerTarget, public RectReferrer {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);  // notifies when the value changes
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    void SetRange(float lo, float hi);

    bool WantsDrag() const override { return interactable; }
    void Awake() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void ForgetRect(const RectTransform* gone) override;

private:
    float Clamp(float v) const;
    void FromPointer(Vec2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace zarvel::platform
