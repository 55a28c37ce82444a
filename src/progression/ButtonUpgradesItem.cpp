#include "progression/ButtonUpgradesItem.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "progression/BuyFeedback.h"
#include "progression/ShopLedger.h"
#include "progression/UpgradesController.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void ButtonUpgradesItem::Start() {
    if (textNote) originColorNote = textNote->color;
    // A row assigned beforehand is kept; otherwise it is looked up, and stays null if the parents
    // or the component are missing.
    if (!row)
        if (Transform* up = transform().parent(); up && up->parent())
            row = up->parent()->gameObject()->GetComponent<UpgradesController>();
}

void ButtonUpgradesItem::ButtonClick() {
    LocalText::FontB(textNote);
    DeactiveMessageBox::PlayButtonSound();
    switch (row ? ShopLedger::BuyNextLevel(codeItem, row->maxCost)
                : ShopLedger::BuyNextLevel(codeItem)) {
        case ShopLedger::Result::notEnough:
            ShowError(AllLanguages::shopNotEnough);
            return;
        case ShopLedger::Result::atMaximum:
            ShowError(AllLanguages::shopMaxLevel);
            return;
        case ShopLedger::Result::notSaved:
            ShowError(AllLanguages::shopNotSaved);
            return;
        case ShopLedger::Result::bought:
            break;
    }
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
    if (row) row->LoadDataNow();
}

void ButtonUpgradesItem::ShowError(const TextList& text) {
    if (auto* feedback = gameObject()->GetComponent<BuyFeedback>()) feedback->Refuse();
    if (progressBox) progressBox->SetActive(false);
    if (textNote) {
        textNote->gameObject()->SetActive(true);
        textNote->SetText(LocalText::Of(text));
        textNote->color = colorError;
    }
    CancelInvoke(&ButtonUpgradesItem::ReturnValueTotal);
    Invoke(&ButtonUpgradesItem::ReturnValueTotal, 1.0);
}

void ButtonUpgradesItem::ReturnValueTotal() {
    if (progressBox) progressBox->SetActive(true);
    if (!textNote) return;
    textNote->gameObject()->SetActive(false);
    textNote->SetText("");
    textNote->color = originColorNote;
}

}  // namespace zarvel
