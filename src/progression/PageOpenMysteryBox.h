#pragma once
#include <vector>

#include "state/PageBehaviour.h"

namespace zarvel::platform {
class Prefab;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class PageMainGame;

// The mystery box page: one box per visit, a tap opens it and pays one reward drawn at
// fixed odds, the next tap goes to the next box or on to the page that follows.
class PageOpenMysteryBox : public PageBehaviour {
public:
    // The five reward templates, by reward kind 0 to 4.
    std::vector<const platform::Prefab*> listItemBonus;
    platform::GameObject* containItemBonus = nullptr;
    const platform::Prefab* mysteryBox = nullptr;
    const platform::Prefab *effectExplosion = nullptr, *effectAura = nullptr;
    // Where the box and its effects go; the page's container when not set.
    platform::GameObject* parentBox = nullptr;
    platform::Text *textKey = nullptr, *textCoin = nullptr, *textBox = nullptr,
                   *textStatus = nullptr, *textTitleItem = nullptr, *textNoteItem = nullptr;
    float timeCreateItem = 0.5f;
    // The way home when the page that should follow is not in the game.
    PageMainGame* pageMainGame = nullptr;

    void Update() override;
    void CallStart() override;
    void ChangeAllLanguage() override;

    void TapScene();
    void AllowClickTap() { allowTap = true; }
    void CreateItemBonus();
    void DestroyBox();

    // The reward kind of a draw from 0 to 99.
    static int KindOfDraw(int r);

    bool openDone = false;
    bool allowTap = true;
    platform::GameObject *mysteryBoxUse = nullptr, *effectAuraUse = nullptr, *itemBonus = nullptr,
                         *explosionUse = nullptr;
    // The last reward: its kind and the amount shown.
    int lastKind = -1, lastAmount = 0;

private:
    void Replace(platform::GameObject*& slot, const platform::Prefab* prefab,
                 platform::GameObject* parent);
    void ShowCounts();
    void LeavePage();
};

}  // namespace zarvel
