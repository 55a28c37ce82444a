#pragma once
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/UiEvent.h"

namespace zarvel::platform {

// A pressable widget: onClick runs when a press is released over it while it is
// interactable (its own flag and every canvas group above). Its target graphic (the
// image or text on the same object unless set) is tinted for the normal, pressed and
// disabled looks.
class Button : public PointerTarget {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    UiEvent<> onClick;

    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerHeld(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

private:
    void ApplyLook();
    bool pressed_ = false;
};

}  // namespace zarvel::platform
