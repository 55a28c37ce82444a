#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The dialog after a race: OKAY banks the run and returns to the menu.
class MessageResultOnline : public platform::Behaviour {
public:
    platform::Text* textButOkay = nullptr;
    void ShowMessageBox();
    void UpdateLanguages();
    void ButtonOkayClick();
};

}  // namespace zarvel
