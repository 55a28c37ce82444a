/*
 * Edits one line of text while the field has the focus. Text from SetText and from typing passes
 * through Filtered, which measures the room left from text_. Focus, selection in the EventSystem
 * and the onEndEdit call are tied together, and the order of the steps keeps them from calling
 * each other in circles.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/text/Utf8.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"

namespace zarvel::platform {

std::string InputField::Filtered(const std::string& in) const {
    std::u32string cps = Utf8::Decode(in);
    std::u32string kept;
    size_t have = Utf8::Decode(text_).size();
    // Without a positive characterLimit only kHardLimit applies. With a limit of 10 and 8
    // characters present, a paste of 5 keeps 2.
    size_t limit = characterLimit > 0 ? characterLimit : kHardLimit;
    size_t bytes = text_.size();
    for (char32_t c : cps) {
        if (c < 0x20 || c == 0x7f || c == 0xfffd) continue;  // no control characters in names
        if (have + kept.size() >= limit) break;
        std::string one;
        Utf8::Append(one, c);
        // kHardLimit also bounds the bytes; stopping before a whole character avoids cutting its
        // sequence.
        if (bytes + one.size() > kHardLimit) break;
        bytes += one.size();
        kept.push_back(c);
    }
    return Utf8::Encode(kept);
}

void InputField::SetText(std::string t) {
    std::string old = std::move(text_);
    // Filtered counts text_ as already used, so it must be empty for a replacement.
    text_.clear();
    text_ = Filtered(t);
    Refresh();
    if (text_ != old) onValueChanged.Invoke(text_);
}

void InputField::Start() {
    Refresh();
}

void InputField::SetFocused(bool f) {
    // Without this, a repeated call would count the same field twice in focusedCount_.
    if (f == focused_) return;
    focused_ = f;
    focusedCount_ += f ? 1 : -1;
}

InputField::~InputField() {
    SetFocused(false);
}

void InputField::ActivateInputField() {
    if (!interactable) return;
    SetFocused(true);
    // Selecting this field deselects the previous one, whose own edit then ends.
    if (EventSystem* es = EventSystem::current()) es->SetSelected(this);
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first: SetSelected calls OnDeselect, which comes back here and stops at the check
    // above, so onEndEdit runs once.
    SetFocused(false);
    if (EventSystem* es = EventSystem::current(); es && es->selected() == this)
        es->SetSelected(nullptr);
    Refresh();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEventData&) {
    if (interactable && CanvasGroup::AllowsInteraction(gameObject())) ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    PointerTarget::OnDisable();
}

void InputField::Update() {
    if (!focused_) return;
    bool changed = false;
    if (!Input::typedText().empty()) {
        std::string add = Filtered(Input::typedText());
        if (!add.empty()) {
            // Appended unchecked, as Filtered has already allowed for the text present.
            text_ += add;
            changed = true;
        }
    }
    if (Input::GetKeyDown(Key::Backspace) && !text_.empty()) {
        // Drops a whole code point, not just its last byte.
        text_.resize(Utf8::DropLast(text_));
        changed = true;
    }
    if (changed) onValueChanged.Invoke(text_);
    // Tested last, so text typed in the same frame is reported and included in onEndEdit.
    if (Input::GetKeyDown(Key::Enter)) {
        DeactivateInputField();
        return;
    }
    Refresh();
}

void InputField::Refresh() {
    if (textComponent) {
        textComponent->richText = false;
        // A caret that blinks twice a second while the field has the focus.
        bool caret = focused_ && std::fmod(Time::unscaledTime, 1.0) < 0.5;
        // The caret is added only to the shown copy and does not enter text_.
        textComponent->text = caret ? text_ + "|" : text_;
    }
    if (placeholder) placeholder->SetEnabled(text_.empty() && !focused_);
}

}  // namespace zarvel::platform
