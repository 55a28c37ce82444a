/*
 * Writes a shop row's status line; TotalText is static so that ButtonBuyItem can restore the same
 * line after an error or a purchase.
 */
#include "progression/BuyItemController.h"

#include <string>

#include "platform/ui/Text.h"
#include "progression/ShopLedger.h"
#include "state/LocalText.h"

namespace zarvel {

std::string BuyItemController::TotalText(int codeItem) {
    // Code 3 shows no count and returns before the ledger is asked.
    if (codeItem == 3) return LocalText::Of(AllLanguages::shopUseRight);
    return LocalText::Of(AllLanguages::shopTotal) + " " +
           std::to_string(ShopLedger::GoodCount(codeItem));
}

void BuyItemController::LoadDataNow() {
    LocalText::FontB(textTotal);
    if (textTotal) textTotal->SetText(TotalText(codeItem));
}

}  // namespace zarvel
