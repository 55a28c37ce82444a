#pragma once
#include "lang/AllLanguages.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

class UpgradesController;

// The upgrade button of a row: one more level at the ledger's price (the label only shows it).
class ButtonUpgradesItem : public platform::Behaviour {
public:
    int codeItem = 0;
    platform::GameObject* progressBox = nullptr;
    platform::Text* textCost = nullptr;
    platform::Text* textNote = nullptr;
    platform::Text* textCoin = nullptr;
    platform::Color colorError{0.94f, 0.28f, 0.44f, 1};
    platform::Color originColorNote{1, 1, 1, 1};
    // The row's display (the row object two levels above the button).
    UpgradesController* row = nullptr;

    void Start() override;
    void ButtonClick();
    void ShowError(const TextList& text);
    void ReturnValueTotal();
};

}  // namespace zarvel
