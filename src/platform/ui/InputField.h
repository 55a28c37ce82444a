#pragma once
#include <string>

#include "platform/ui/PointerTarget.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace zarvel::platform {

// A one-line text entry. A click focuses it; while focused it takes the frame's typed
// text, Backspace removes the last character, Enter (or a press elsewhere) ends the edit
// and raises onEndEdit. The typed text is always shown as plain text. The placeholder,
// a Text with its own colour, shows while the field is empty.
class InputField : public PointerTarget {
public:
    static constexpr size_t kHardLimit = 256;  // bytes; nothing longer is ever kept

    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    size_t characterLimit = 0;  // code points; 0: only the hard limit
    bool interactable = true;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(std::string t);
    bool isFocused() const { return focused_; }
    // Whether any field has the focus: the backend may switch the system's text input
    // (and its input method window) on only then.
    static bool anyFocused() { return focusedCount_ > 0; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void Update() override;
    void OnPointerClick(const PointerEventData&) override;
    void OnDeselect() override;
    void OnDisable() override;
    ~InputField() override;

private:
    std::string Filtered(const std::string& in) const;
    void Refresh();
    void SetFocused(bool f);
    std::string text_;
    bool focused_ = false;
    static inline int focusedCount_ = 0;
};

}  // namespace zarvel::platform
