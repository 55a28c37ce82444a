#include "ui/PageMainMenu.h"

#include <string>
#include <vector>

#include "online/MessageFindOpponent.h"
#include "online/MessageInviteFB.h"
#include "online/MessageShareFB.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "progression/ChallengeController.h"
#include "progression/CooldownKey.h"
#include "progression/CooldownSkis.h"
#include "progression/MissionsController.h"
#include "run/PageMainGame.h"
#include "state/ButtonStatus.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "ui/BackKey.h"
#include "ui/MessagePauseGame.h"
#include "ui/MessageRate.h"
#include "ui/MessageSetting.h"

namespace zarvel {

using namespace platform;

namespace {

// "+N" rising from a counter for a moment.
class EffectAddPoint : public Behaviour {
public:
    float lifeTime = 0.3f;
    void Update() override {
        age_ += Time::deltaTime;
        // The rise is 60 units a second whatever the frame rate, so a life of 0.3 s lifts the text
        // by about 18.
        transform().SetLocalPosition(transform().localPosition() +
                                     Vec3(0, 60 * Time::deltaTime, 0));
        if (age_ >= lifeTime) GameObject::Destroy(gameObject());
    }

private:
    float age_ = 0;
};

// A gain gets a plus sign, while a loss keeps the minus that to_string writes: 5 shows as "+5" and
// -1 as "-1", each in its own colour. The popup removes itself after lifeTime, so the caller keeps
// no pointer to it.
void ShowAddPoint(GameObject* parent, int amount, float lifeTime) {
    if (!parent || amount == 0) return;
    auto* go = GameObject::Create("EffectAddPoint", &parent->transform());
    go->AddComponent<RectTransform>()->Place(Vec2(0.5f), {0, 30}, {120, 36});
    auto* text = go->AddComponent<Text>();
    std::string shown = std::to_string(amount);
    if (amount > 0) shown.insert(shown.begin(), '+');
    text->text = shown;
    text->fontSize = 26;
    text->alignH = TextAlignH::Center;
    text->alignV = TextAlignV::Middle;
    text->color = Color::FromHex(amount > 0 ? 0x9ef01a : 0xff5d73);
    go->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    go->AddComponent<EffectAddPoint>()->lifeTime = lifeTime;
}

void SetNumber(Text* text, int value) {
    if (text) text->SetText(std::to_string(value));
}

}  // namespace

void PageMainMenu::Start() {
    // The counters start from what the menu shows, so a launch pops no "+5" of boards that
    // were always there; later gains pop.
    oldValueSkis = Modules::totalSkis;
    oldValueKeys = Modules::totalKey;
    ChangeAllLanguage();
    RefreshLinks();
    InvokeRepeating(&PageMainMenu::EffectAddSkisKeys, 2.0, 2.0);
}

// CheckTapNow stands last because it can start a run at once, and the links and dialogs are set up
// by then.
void PageMainMenu::CallStart() {
    RefreshLinks();
    if (missionsController) missionsController->StartShowMessage(false);
    if (challengeController) challengeController->StartShowMessage(false);
    CheckTapNow();
}

void PageMainMenu::RefreshLinks() {
    for (auto& link : links) {
        if (!link.button) continue;
        bool there = link.page ? PageBehaviour::Of(link.target) != nullptr : link.target != nullptr;
        if (there)
            link.button->Enable();
        else
            link.button->Disable();
    }
}

void PageMainMenu::Update() {
    // The pause button follows the run: an online race cannot be paused.
    if (int(Modules::statusGame) != lastStatus_) {
        lastStatus_ = int(Modules::statusGame);
        if (Modules::statusGame == StatusGame::play && buttonPause) {
            if (Modules::startViewOnline)
                buttonPause->Disable();
            else
                buttonPause->Enable();
        }
    }
    if (!BackKey::Pressed()) return;
    if (!CheckNoMessageShow()) {
        if (CloseTopDialog()) BackKey::Take();
        return;
    }
    // Other pages answer the key themselves.
    if (!Modules::containMainGame || !Modules::containMainGame.get()->activeInHierarchy()) return;
    if (Modules::statusGame == StatusGame::play) {
        BackKey::Take();
        ButtonPauseGameClick();
    } else if (Modules::statusGame == StatusGame::menu) {
        BackKey::Take();
        ButtonSettingClick();
    }
}

bool PageMainMenu::CheckNoMessageShow() const {
    for (GameObject* box :
         {mesSetting, mesPauseGame, Modules::mesSaveMeBox.get(), Modules::mesNotEnoughKey.get(),
          getSkisBox, getKeysBox, missionsBox, challengeBox, listLanguageBox, mesCountTime, rateBox,
          shareFBBox, inviteFBBox, networkBox, roomBox, findOpponentsBox,
          Modules::bonusFirstBox.get(), Modules::resultOnlineBox.get()})
        if (DeactiveMessageBox::IsOpen(box)) return false;
    return true;
}

namespace {

// Draw order: of two objects the one drawn later, siblings by their index, and otherwise
// by the order of their nearest differing ancestors.
bool DrawnAfter(const GameObject* a, const GameObject* b) {
    std::vector<const Transform*> pa, pb;
    for (const Transform* t = &a->transform(); t; t = t->parent()) pa.insert(pa.begin(), t);
    for (const Transform* t = &b->transform(); t; t = t->parent()) pb.insert(pb.begin(), t);
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == pa.size() || i == pb.size()) return pa.size() > pb.size();  // a child is drawn later
    return pa[i]->GetSiblingIndex() > pb[i]->GetSiblingIndex();
}

// The button a dialog closes with, by the names the dialogs give it.
Button* CloseButtonOf(GameObject* box) {
    for (const char* name : {"ButtonClose", "ButtonCloseBox", "ButtonCancel", "ButtonOkay"})
        for (Button* button : box->GetComponentsInChildren<Button>(false))
            if (button->gameObject()->name() == name) return button;
    return nullptr;
}

}  // namespace

bool PageMainMenu::CloseTopDialog() {
    GameObject* top = nullptr;
    for (GameObject* box :
         {mesSetting, mesPauseGame, Modules::mesSaveMeBox.get(), Modules::mesNotEnoughKey.get(),
          getSkisBox, getKeysBox, missionsBox, challengeBox, listLanguageBox, mesCountTime, rateBox,
          shareFBBox, inviteFBBox, networkBox, roomBox, findOpponentsBox,
          Modules::bonusFirstBox.get(), Modules::resultOnlineBox.get()})
        if (DeactiveMessageBox::IsOpen(box) && (!top || DrawnAfter(box, top))) top = box;
    // The pause dialog, the settings and the language list answer the key themselves; the
    // resume countdown is not to be cut short.
    if (!top || top == mesSetting || top == mesPauseGame || top == listLanguageBox ||
        top == mesCountTime)
        return false;
    Button* close = CloseButtonOf(top);
    if (!close || !close->interactable) return false;
    close->onClick.Invoke();
    return true;
}

void PageMainMenu::ChangeAllLanguage() {
    LocalText::SetA(textTapToPlay, AllLanguages::menuTapToPlay);
    LocalText::SetA(textButShareFB, AllLanguages::menuShare);
    LocalText::SetA(textButInviteFB, AllLanguages::menuInvite);
    LocalText::SetA(textButMission, AllLanguages::menuMissions);
    LocalText::SetA(textButChallenge, AllLanguages::menuChallenge);
    LocalText::SetA(textButUpVideo, AllLanguages::menuUpVideo);
    LocalText::SetA(textButTopRun, AllLanguages::menuTopRun);
    LocalText::SetA(textButHero, AllLanguages::menuHero);
    LocalText::SetA(textButShop, AllLanguages::menuShop);
    LocalText::SetA(textButOnline, AllLanguages::menuOnline);
    LocalText::SetB(textNoteGetFree, AllLanguages::menuGetFree);
    LocalText::FontA(textNeedKeys);
    LocalText::SetA(textTitleBonusFirst, AllLanguages::playBonusTitle);
    LocalText::SetB(textContentBonusFirst, AllLanguages::playBonusContent);
    LocalText::SetA(textButtonBonusFirst, AllLanguages::playBonusButton);
    if (Modules::panelGameGuide)
        if (auto* guide = Modules::panelGameGuide.get()->transform().Find("TextGuide"))
            LocalText::FontA(guide->gameObject()->GetComponent<Text>());
}

void PageMainMenu::CheckTapNow() {
    if (Modules::autoTapPlay) {
        Modules::autoTapPlay = false;
        if (pageMainGame) pageMainGame->ClickPlayGame(false);
        return;
    }
    if (Modules::totalUseGame >= 3 && Modules::clickRate == 0)
        Invoke(&PageMainMenu::ShowRateBox, 1.0);
}

void PageMainMenu::ShowRateBox() {
    if (Modules::statusGame != StatusGame::menu) return;
    if (!Modules::containMainGame || !Modules::containMainGame.get()->activeInHierarchy()) return;
    if (!pageMainGame || !pageMainGame->containUIMenu ||
        !pageMainGame->containUIMenu->activeInHierarchy())
        return;
    if (!CheckNoMessageShow()) return;
    ButtonRateClick();
}

void PageMainMenu::EffectAddSkisKeys() {
    if (Modules::statusGame != StatusGame::menu) return;
    if (Modules::totalSkis != oldValueSkis) {
        ShowAddPoint(parentSkis, Modules::totalSkis - oldValueSkis, timeEffectAddPoint);
        Invoke(&PageMainMenu::UpdateNewTotalSkis, timeEffectAddPoint);
        oldValueSkis = Modules::totalSkis;
    }
    if (Modules::totalKey != oldValueKeys) {
        ShowAddPoint(parentKey, Modules::totalKey - oldValueKeys, timeEffectAddPoint);
        Invoke(&PageMainMenu::UpdateNewTotalKey, timeEffectAddPoint);
        oldValueKeys = Modules::totalKey;
    }
}

// Reads the total at the time it runs, not the one that set off the popup, so a change made during
// the delay is shown as well.
void PageMainMenu::UpdateNewTotalSkis() {
    SetNumber(textSkis, Modules::totalSkis);
}

void PageMainMenu::UpdateNewTotalKey() {
    SetNumber(textKey, Modules::totalKey);
}

// For a total of 2 this shows the translated label, a space and "2".
void PageMainMenu::UpdateNeedKeys(int total) {
    LocalText::SetValueA(textNeedKeys,
                         LocalText::Of(AllLanguages::playKeyNeed) + " " + std::to_string(total));
}

void PageMainMenu::UpdateKeys() {
    SetNumber(textTotalKeySave, Modules::totalKey);
}

void PageMainMenu::ButtonPauseGameClick() {
    // The back key calls this directly and passes by the disabled button, so the online race has
    // to be ruled out here too.
    if (Modules::startViewOnline) return;
    if (!mesPauseGame) return;
    DeactiveMessageBox::OpenBox(mesPauseGame);
    if (auto* pause = mesPauseGame->GetComponent<MessagePauseGame>()) pause->ShowMessageBox();
}

void PageMainMenu::SwitchFromMain(GameObject* page) {
    DeactiveMessageBox::PlayButtonSound();
    PageBehaviour::SwitchPage(Modules::containMainGame.get(), page);
}

void PageMainMenu::ButtonRankingClick() {
    SwitchFromMain(Modules::containAchievement.get());
}

void PageMainMenu::ButtonHeroClick() {
    SwitchFromMain(Modules::containHeroConstruct.get());
}

void PageMainMenu::ButtonShopClick() {
    SwitchFromMain(Modules::containShopItem.get());
}

void PageMainMenu::ButtonOnlineClick() {
    // Without its dialog the button still answers the press with a sound.
    if (!findOpponentsBox) return DeactiveMessageBox::PlayButtonSound();
    DeactiveMessageBox::OpenBox(findOpponentsBox);
    if (auto* find = findOpponentsBox->GetComponent<MessageFindOpponent>()) find->CallStart();
}

// The dialogs of the free rewards, the missions and the challenge come with their own
// work; until then their buttons are switched off and these open nothing.

void PageMainMenu::ButtonSkisMenuClick() {
    if (!cooldownSkis || !getSkisBox) return DeactiveMessageBox::PlayButtonSound();
    cooldownSkis->ShowMessageBox();
    DeactiveMessageBox::OpenBox(getSkisBox);
}

void PageMainMenu::ButtonKeyMenuClick() {
    if (!cooldownKey || !getKeysBox) return DeactiveMessageBox::PlayButtonSound();
    cooldownKey->ShowMessageBox();
    DeactiveMessageBox::OpenBox(getKeysBox);
}

void PageMainMenu::ButtonMissionsClick() {
    if (!missionsController || !missionsBox) return DeactiveMessageBox::PlayButtonSound();
    // The language may have changed since the box was last open, so its texts are brought up to
    // date before it shows.
    missionsController->UpdateLanguage();
    DeactiveMessageBox::OpenBox(missionsBox);
}

void PageMainMenu::ButtonChallengeClick() {
    if (!challengeController || !challengeBox) return DeactiveMessageBox::PlayButtonSound();
    challengeController->UpdateLanguage();
    DeactiveMessageBox::OpenBox(challengeBox);
}

void PageMainMenu::ButtonSettingClick() {
    if (!mesSetting) return;
    if (auto* setting = mesSetting->GetComponent<MessageSetting>()) setting->StartShowMessage();
    DeactiveMessageBox::OpenBox(mesSetting);
}

void PageMainMenu::ButtonRateClick() {
    if (!rateBox) return;
    if (auto* rate = rateBox->GetComponent<MessageRate>()) rate->StartShowMessage();
    DeactiveMessageBox::OpenBox(rateBox);
}

void PageMainMenu::ButtonShareFBClick() {
    // With the reward character already unlocked there is nothing to explain first.
    if (Modules::CheckReceivedFB() || !shareFBBox) {
        // The direct way also serves when there is no dialog object to explain the reward.
        DeactiveMessageBox::PlayButtonSound();
        Modules::ClickShareFB();
        return;
    }
    if (auto* share = shareFBBox->GetComponent<MessageShareFB>()) share->StartShowMessage();
    DeactiveMessageBox::OpenBox(shareFBBox);
}

void PageMainMenu::ButtonInviteFBClick() {
    if (!inviteFBBox) return DeactiveMessageBox::PlayButtonSound();
    if (auto* invite = inviteFBBox->GetComponent<MessageInviteFB>()) invite->StartShowMessage();
    DeactiveMessageBox::OpenBox(inviteFBBox);
}

}  // namespace zarvel
