#include "progression/PageOpenMysteryBox.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "progression/ItemBonusInformation.h"
#include "run/PageMainGame.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "state/PageTable.h"

namespace zarvel {

using namespace platform;

namespace {
// A missing object or one without an Animator is skipped, so the page still works without its
// animations.
void Trigger(GameObject* go, const char* name) {
    if (!go) return;
    if (auto* anim = go->GetComponent<Animator>()) anim->SetTrigger(name);
}
// Takes the pointer by reference and clears it even when the object is already destroyed, so no
// slot is left dangling and a second call does nothing.
void Drop(GameObject*& go) {
    if (go && !go->IsDestroyed()) GameObject::Destroy(go);
    go = nullptr;
}
}  // namespace

void PageOpenMysteryBox::DestroyBox() {
    Drop(mysteryBoxUse);
}

// The limits are running totals and must be tested in rising order: 59 gives 1, 60 gives 2, and 90
// or more falls through to 4.
int PageOpenMysteryBox::KindOfDraw(int r) {
    if (r < 40) return 0;  // coins, 40 %
    if (r < 60) return 1;  // keys, 20 %
    if (r < 75) return 2;  // hoverboards, 15 %
    if (r < 90) return 3;  // headstarts, 15 %
    return 4;              // score boosters, 10 %
}

// The old object goes first, so a missing or empty prefab leaves the slot null instead of keeping
// the previous object.
void PageOpenMysteryBox::Replace(GameObject*& slot, const Prefab* prefab, GameObject* parent) {
    Drop(slot);
    if (prefab && *prefab) slot = prefab->Build(parent ? &parent->transform() : nullptr);
}

void PageOpenMysteryBox::CallStart() {
    CancelInvoke();
    openDone = false;
    allowTap = true;
    ShowCounts();
    GameObject* parent = parentBox ? parentBox : Modules::containOpenBox.get();
    Drop(itemBonus);
    Drop(explosionUse);
    Replace(effectAuraUse, effectAura, parent);
    Replace(mysteryBoxUse, mysteryBox, parent);
    if (textTitleItem) textTitleItem->gameObject()->SetActive(false);
    if (textNoteItem) textNoteItem->gameObject()->SetActive(false);
    ChangeAllLanguage();
}

void PageOpenMysteryBox::ChangeAllLanguage() {
    // The prompt follows openDone, so a language change after the opening keeps the "continue"
    // text.
    LocalText::SetA(textStatus,
                    openDone ? AllLanguages::otherTapContinue : AllLanguages::otherTapOpen);
}

void PageOpenMysteryBox::ShowCounts() {
    LocalText::SetValueA(textKey, std::to_string(Modules::totalKey));
    LocalText::SetValueA(textCoin, std::to_string(Modules::totalCoin));
    LocalText::SetValueA(textBox, std::to_string(Modules::totalMysteryBox));
}

void PageOpenMysteryBox::Update() {
    // The menu and its dialogs are hidden while this page shows, so the key is ours alone.
    if (Input::GetKeyDown(Key::Back)) TapScene();
}

void PageOpenMysteryBox::TapScene() {
    if (!allowTap) return;
    if (!openDone) {
        allowTap = false;
        Modules::PlayAudioClipFree(Modules::audioOpenBox, false);
        Trigger(mysteryBoxUse, "TriOpen");
        Invoke(&PageOpenMysteryBox::DestroyBox, 0.4);
        Replace(explosionUse, effectExplosion,
                parentBox ? parentBox : Modules::containOpenBox.get());
        Invoke(&PageOpenMysteryBox::CreateItemBonus, timeCreateItem);
        Invoke(&PageOpenMysteryBox::AllowClickTap, 1.0);
        return;
    }
    DeactiveMessageBox::PlayButtonSound();
    if (Modules::totalMysteryBox >= 1) {
        CallStart();
        return;
    }
    LeavePage();
}

void PageOpenMysteryBox::LeavePage() {
    GameObject* next = nullptr;
    if (const PageId after = Modules::nextPageOpenBox.page(); *PageTable::AfterOpenBox(after))
        next = PageTable::Container(after);
    if (PageBehaviour::SwitchPage(Modules::containOpenBox.get(), next)) return;
    // The page that should follow is not in the game: home to the menu.
    if (pageMainGame) {
        Modules::autoTapPlay = false;
        pageMainGame->ResetGame();
    } else if (Modules::containOpenBox) {
        Modules::containOpenBox.get()->SetActive(false);
    }
}

void PageOpenMysteryBox::CreateItemBonus() {
    // The flash of the opening gives way to the reward.
    Drop(explosionUse);
    Trigger(effectAuraUse, "TriOpen");
    const int kind = KindOfDraw(Random::Range(0, 100));
    Drop(itemBonus);
    const Prefab* reward =
        size_t(kind) < listItemBonus.size() ? listItemBonus[size_t(kind)] : nullptr;
    // Without a template only the model is missing: the reward is still paid below, with a range
    // of 1 and the kind as text index.
    if (reward && *reward)
        itemBonus = reward->Build(containItemBonus ? &containItemBonus->transform() : nullptr);
    Trigger(containItemBonus, "TriOpen");
    auto* info = itemBonus ? itemBonus->GetComponent<ItemBonusInformation>() : nullptr;
    const Vec2 range = info ? info->valueItem : Vec2(1.0f);
    const int drawn = int(Modules::RoundHalfEven(Random::Range(range.x, range.y)));
    // AddBonus returns the amount to show, and the title and lastAmount use that rather than the
    // drawn number.
    const int shown = Modules::AddBonus(kind, drawn);
    lastKind = kind;
    lastAmount = shown;
    if (kind == 0) LocalText::SetValueA(textCoin, std::to_string(Modules::totalCoin));
    if (kind == 1) LocalText::SetValueA(textKey, std::to_string(Modules::totalKey));

    const int index = info ? info->indexInfo : kind;
    const auto& names = AllLanguages::otherNameItemBonus;
    const auto& notes = AllLanguages::otherInfoItemBonus;
    if (textTitleItem && index >= 0 && size_t(index) < names.size()) {
        textTitleItem->gameObject()->SetActive(true);
        // Counted goods get an "x" and coins and keys do not: 3 of kind 3 starts with "3x ", 50
        // coins with "50 ".
        LocalText::SetValueA(textTitleItem, std::to_string(shown) + (kind >= 2 ? "x" : "") + " " +
                                                LocalText::Of(names[size_t(index)]));
    }
    if (textNoteItem && index >= 0 && size_t(index) < notes.size()) {
        textNoteItem->gameObject()->SetActive(true);
        LocalText::SetB(textNoteItem, notes[size_t(index)]);
    }
    Modules::totalMysteryBox = std::max(0, Modules::totalMysteryBox - 1);
    // Set once the reward is paid; from here a tap moves on instead of opening.
    openDone = true;
    LocalText::SetA(textStatus, AllLanguages::otherTapContinue);
}

}  // namespace zarvel
