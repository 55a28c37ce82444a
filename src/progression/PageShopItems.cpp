#include "progression/PageShopItems.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "progression/BuyItemController.h"
#include "progression/CountUpText.h"
#include "progression/PageExit.h"
#include "run/PowerUp.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void PageShopItems::CallStart() {
    ChangeAllLanguage();
    UpdateCoins();
    UpdateKeys();
    if (countHighScore) countHighScore->CountTo(Modules::totalScore);
}

void PageShopItems::ChangeAllLanguage() {
    using L = AllLanguages;
    for (Text* t : {textBuyItemA, textBuyItemB}) LocalText::SetA(t, L::shopBuyItem);
    for (Text* t : {textUpgradeA, textUpgradeB}) LocalText::SetA(t, L::shopUpgrades);
    LocalText::SetA(textSingleUse, L::shopSingleUse);
    LocalText::SetA(textPlay, L::menuPlay);
    for (Text* t : textBuy) LocalText::SetA(t, L::shopButtonBuy);
    LocalText::SetA(textHoverboard, L::shopHoverboard);
    LocalText::SetB(textHoverboardNote, L::shopDetailHoverboard);
    LocalText::SetA(textChestBox, L::shopChestBox);
    LocalText::SetB(textChestBoxNote, L::shopDetailChestbox);
    LocalText::SetA(textHeadStart, L::shopHeadStart);
    LocalText::SetB(textHeadStartNote, L::shopDetailHeadstart);
    LocalText::SetA(textScoreBooster, L::shopScoreBooster);
    LocalText::SetB(textScoreBoosterNote, L::shopDetailScoreBooster);
    for (size_t i = 0; i < textUpgradeNames.size() && i < textUpgradeNotes.size(); ++i) {
        const PowerUp* powerUp = PowerUp::OfUpgradeRow(int(i));
        if (!powerUp || !powerUp->upgradeTitle) continue;
        LocalText::SetA(textUpgradeNames[i], *powerUp->upgradeTitle);
        LocalText::SetB(textUpgradeNotes[i], L::shopDetailUpgrades);
        if (textUpgradeNotes[i])
            textUpgradeNotes[i]->SetText(LocalText::Of(L::shopDetailUpgrades) + " " +
                                         LocalText::Of(*powerUp->upgradeTitle));
    }
    LocalText::FontA(textHighScore);
    LocalText::FontA(textCoin);
    LocalText::FontA(textKey);
    for (BuyItemController* row : listSingleItems)
        if (row) row->LoadDataNow();
}

// Redraws the stored balance without touching anything else, so it can be called whenever the
// coins change.
void PageShopItems::UpdateCoins() {
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
}

void PageShopItems::UpdateKeys() {
    if (textKey) textKey->SetText(std::to_string(Modules::totalKey));
}

void PageShopItems::ButtonBuyItemClick() {
    DeactiveMessageBox::PlayButtonSound();
    // The two panels are switched in opposite directions, so one tab shows at a time. CallStart
    // does not touch them, and the last chosen tab stays open on the next visit.
    if (panelBuyItem) panelBuyItem->SetActive(true);
    if (panelUpgrades) panelUpgrades->SetActive(false);
}

void PageShopItems::ButtonUpgradesClick() {
    DeactiveMessageBox::PlayButtonSound();
    if (panelBuyItem) panelBuyItem->SetActive(false);
    if (panelUpgrades) panelUpgrades->SetActive(true);
}

void PageShopItems::ButtonPlayClick() {
    PageExit::Play(Modules::containShopItem.get(), pageMainGame);
}

void PageShopItems::ButtonGoHomeClick() {
    PageExit::GoHome(Modules::containShopItem.get(), pageMainGame);
}

void PageShopItems::ButtonRankClick() {
    DeactiveMessageBox::PlayButtonSound();
    PageBehaviour::SwitchPage(Modules::containShopItem.get(), Modules::containAchievement.get());
}

}  // namespace zarvel
