#pragma once
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class PointerTarget;
}

namespace zarvel {

// Menus from the keyboard: Tab or the arrows move a visible focus over the buttons of the
// top-most dialog (or of the page when none is open), Enter presses the focused one, left
// and right move a focused slider. During a run with no dialog open the arrows are the
// runner's swipes again. The pointer hides the focus until the next key.
class KeyboardFocus : public platform::Behaviour {
public:
    // The main page's interface and the canvases of the other pages.
    platform::GameObject* mainCanvas = nullptr;
    platform::GameObject* containUIMenu = nullptr;
    std::vector<platform::GameObject*> pageCanvases;

    void Update() override;
    // Path of the focused object, empty when nothing shows a focus.
    const std::string& focusPath() const { return shown_ ? focus_ : none_; }

private:
    platform::GameObject* Scope() const;
    std::vector<platform::PointerTarget*> Candidates(platform::GameObject* scope) const;
    void ShowRing(platform::PointerTarget* target);
    void HideRings();
    std::string focus_, none_;
    bool shown_ = false;
};

}  // namespace zarvel
