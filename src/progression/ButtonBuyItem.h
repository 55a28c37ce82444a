#pragma once
#include "lang/AllLanguages.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The BUY button of a single-use good, at the catalogue's price (the label only shows it).
class ButtonBuyItem : public platform::Behaviour {
public:
    int codeItem = 2;
    platform::Text* textCost = nullptr;
    platform::Text* textNote = nullptr;
    platform::Text* textCoin = nullptr;
    platform::Color colorNotCoin{0.94f, 0.28f, 0.44f, 1};
    platform::Color originColorNote{1, 1, 1, 1};

    void Start() override;
    void ButtonClick();
    void ReturnValueTotal();

private:
    void ShowError(const TextList& text);
};

}  // namespace zarvel
