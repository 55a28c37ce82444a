#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The rate prompt: rating opens the store page once and the prompt never comes back.
class MessageRate : public platform::Behaviour {
public:
    platform::Text *textTitle = nullptr, *textNote = nullptr, *textButton = nullptr;

    void StartShowMessage();
    void ButtonRateClick();
    void ButtonCloseClick();
};

}  // namespace zarvel
