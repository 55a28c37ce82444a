#include "progression/ButtonBuyItem.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "progression/BuyFeedback.h"
#include "progression/BuyItemController.h"
#include "progression/ShopLedger.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "state/PageBehaviour.h"
#include "state/PageTable.h"

namespace zarvel {

using namespace platform;

void ButtonBuyItem::Start() {
    // Taken before an error can tint the note, as ReturnValueTotal restores this colour.
    if (textNote) originColorNote = textNote->color;
}

void ButtonBuyItem::ShowError(const TextList& text) {
    if (auto* feedback = gameObject()->GetComponent<BuyFeedback>()) feedback->Refuse();
    if (textNote) {
        textNote->SetText(LocalText::Of(text));
        textNote->color = colorNotCoin;
    }
    CancelInvoke(&ButtonBuyItem::ReturnValueTotal);
    Invoke(&ButtonBuyItem::ReturnValueTotal, 1.0);
}

void ButtonBuyItem::ButtonClick() {
    LocalText::FontB(textNote);
    DeactiveMessageBox::PlayButtonSound();
    switch (ShopLedger::BuyGood(codeItem)) {
        case ShopLedger::Result::notEnough:
            ShowError(AllLanguages::shopNotEnough);
            return;
        case ShopLedger::Result::atMaximum:
            ShowError(AllLanguages::shopMaxNumber);
            return;
        case ShopLedger::Result::notSaved:
            ShowError(AllLanguages::shopNotSaved);
            return;
        case ShopLedger::Result::bought:
            break;
    }
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
    if (codeItem != 3) {
        if (textNote) textNote->SetText(BuyItemController::TotalText(codeItem));
        return;
    }
    // The box opens at once on its own page, which comes back here afterwards. Without
    // that page the box waits with the ones found in runs.
    Modules::nextPageOpenBox = PageId::shopItem;
    if (!PageBehaviour::SwitchPage(Modules::containShopItem.get(), Modules::containOpenBox.get()))
        ++Modules::totalMysteryBox;
}

void ButtonBuyItem::ReturnValueTotal() {
    if (!textNote) return;
    textNote->SetText(BuyItemController::TotalText(codeItem));
    textNote->color = originColorNote;
}

}  // namespace zarvel
