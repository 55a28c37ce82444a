/*
 * Turns pointer events into a pressed state, a tint and a click. The down, held and up handlers
 * set pressed_ and then call ApplyLook, which works out the tint afresh from pressed_ and
 * IsInteractable.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace zarvel::platform {

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
    ApplyLook();
}

void Button::ApplyLook() {
    if (!targetGraphic) return;
    targetGraphic->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

// Repeated each frame because the flag or a group above can change without telling the button.
void Button::Update() {
    ApplyLook();
}

void Button::OnDisable() {
    pressed_ = false;
    ApplyLook();
    PointerTarget::OnDisable();
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
    ApplyLook();
}

void Button::OnPointerHeld(const PointerEventData& e) {
    // Pressed only while the finger is still over the button, as a release there clicks.
    pressed_ = IsInteractable() && EventSystem::TargetAt(e.position) == this;
    ApplyLook();
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    ApplyLook();
}

// The press may have begun while the button was disabled, or it was disabled since, so the release
// decides.
void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace zarvel::platform
