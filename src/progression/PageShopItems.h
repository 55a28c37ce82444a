#pragma once
#include <vector>

#include "state/PageBehaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

class BuyItemController;
class CountUpText;
class PageMainGame;

// The shop: single-use goods (hoverboards, mystery boxes, headstarts, score boosters) and
// the six power-up upgrades, on two tabs, paid in coins.
class PageShopItems : public PageBehaviour {
public:
    platform::Text *textKey = nullptr, *textCoin = nullptr, *textHighScore = nullptr;
    CountUpText* countHighScore = nullptr;
    platform::GameObject *panelBuyItem = nullptr, *panelUpgrades = nullptr;
    platform::Text *textBuyItemA = nullptr, *textBuyItemB = nullptr, *textUpgradeA = nullptr,
                   *textUpgradeB = nullptr, *textSingleUse = nullptr, *textPlay = nullptr;
    std::vector<platform::Text*> textBuy;
    platform::Text *textHoverboard = nullptr, *textHoverboardNote = nullptr,
                   *textChestBox = nullptr, *textChestBoxNote = nullptr, *textHeadStart = nullptr,
                   *textHeadStartNote = nullptr, *textScoreBooster = nullptr,
                   *textScoreBoosterNote = nullptr;
    // The upgrade rows' names and notes, in row order (PowerUp::upgradeRow: jetpack,
    // sneakers, magnet, multiplier, hoverbike, hoverboard); a missing one is null.
    std::vector<platform::Text*> textUpgradeNames, textUpgradeNotes;
    // Reloaded on every language change; null entries are skipped.
    std::vector<BuyItemController*> listSingleItems;
    // When null, play and home still switch pages but nothing is reset or started.
    PageMainGame* pageMainGame = nullptr;

    void CallStart() override;
    void ChangeAllLanguage() override;
    void UpdateCoins();
    void UpdateKeys();

    void ButtonBuyItemClick();
    void ButtonUpgradesClick();
    void ButtonPlayClick();
    void ButtonGoHomeClick() override;
    void ButtonRankClick();
};

}  // namespace zarvel
