#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The share dialog of the main page: sharing the game unlocks the reward character.
class MessageShareFB : public platform::Behaviour {
public:
    platform::Text *textTitle = nullptr, *textNote = nullptr, *textButton = nullptr;

    void StartShowMessage();
    void ButtonShareClick();
    void ButtonCloseClick();
};

}  // namespace zarvel
