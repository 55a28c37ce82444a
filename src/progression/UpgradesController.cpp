#include "progression/UpgradesController.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/ShopLedger.h"
#include "state/Modules.h"

namespace zarvel {

std::string UpgradesController::PriceText(float price) {
    // Whole coins in full: "%g" would write a million as "1e+06".
    char buf[48];
    if (price == std::floor(price) && std::fabs(price) < 1e15f)
        std::snprintf(buf, sizeof buf, "%.0f", double(price));
    else
        std::snprintf(buf, sizeof buf, "%g", double(price));
    return buf;
}

void UpgradesController::Start() {
    if (textNote) textNote->gameObject()->SetActive(false);
    LoadDataNow();
}

void UpgradesController::LoadDataNow() {
    const int level = ShopLedger::UpgradeLevel(codeItem);
    if (textCost) textCost->SetText(PriceText(ShopLedger::UpgradePrice(level, maxCost)));
    // Level 3 of 6 fills half the bar; a maximum of 0 shows it full and avoids dividing by zero.
    if (progressBox)
        progressBox->SetFillAmount(
            Modules::maxLevelItem > 0 ? float(level) / float(Modules::maxLevelItem) : 1.0f);
}

}  // namespace zarvel
