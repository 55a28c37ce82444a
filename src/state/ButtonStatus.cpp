/*
 * Switches a button between its enabled and disabled looks; Enable and Disable both go through
 * Apply, so they touch the same parts.
 */
#include "state/ButtonStatus.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace zarvel {

using namespace platform;

void ButtonStatus::Enable() {
    Apply(true);
}

void ButtonStatus::Disable() {
    Apply(false);
}

void ButtonStatus::Apply(bool enabled) {
    if (auto* button = gameObject()->GetComponent<Button>()) {
        button->interactable = enabled;
        // The button's own tint would grey the colours below a second time.
        button->disabledColor = button->normalColor;
    }
    if (myBackground)
        myBackground->color = enabled ? enableColorBackground : disableColorBackground;
    // Text and icon share one colour. Each part is optional, and a null pointer skips only that
    // part.
    const Color text = enabled ? enableColorText : disableColorText;
    if (myText) myText->color = text;
    if (myIcon) myIcon->color = text;
}

}  // namespace zarvel
