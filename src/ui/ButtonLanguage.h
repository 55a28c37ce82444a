#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// One row of the language list: pressing it hands the row's language to the list.
class ButtonLanguage : public platform::Behaviour {
public:
    int indexLang = 0;
    platform::GameObject* listLanguageBox = nullptr;

    void ClickButton();
};

}  // namespace zarvel
