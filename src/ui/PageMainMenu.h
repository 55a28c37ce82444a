#pragma once
#include <vector>

#include "state/PageBehaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

class ButtonStatus;
class ChallengeController;
class CooldownKey;
class CooldownSkis;
class MissionsController;
class PageMainGame;

// The menu side of the main page: its buttons, the key and hoverboard counters, the
// dialogs over it, the rate prompt and the back key. Started again after every return to
// the menu (PageMainGame.ResetGame).
class PageMainMenu : public PageBehaviour {
public:
    PageMainGame* pageMainGame = nullptr;

    // Dialogs (the run's own dialogs are read from the registry).
    platform::GameObject *mesPauseGame = nullptr, *mesCountTime = nullptr, *mesSetting = nullptr,
                         *getSkisBox = nullptr, *getKeysBox = nullptr, *missionsBox = nullptr,
                         *challengeBox = nullptr, *listLanguageBox = nullptr, *rateBox = nullptr,
                         *shareFBBox = nullptr, *inviteFBBox = nullptr, *networkBox = nullptr,
                         *roomBox = nullptr, *findOpponentsBox = nullptr;

    // The behaviours of the missions, challenge and free-reward dialogs.
    MissionsController* missionsController = nullptr;
    ChallengeController* challengeController = nullptr;
    CooldownKey* cooldownKey = nullptr;
    CooldownSkis* cooldownSkis = nullptr;

    // Menu counters.
    platform::Text *textSkis = nullptr, *textKey = nullptr;
    platform::GameObject *parentSkis = nullptr, *parentKey = nullptr;
    int oldValueSkis = 0, oldValueKeys = 0;
    float timeEffectAddPoint = 0.3f;

    // The keys of the revive-with-keys dialogs.
    platform::Text *textNeedKeys = nullptr, *textTotalKeySave = nullptr;

    // Menu texts.
    platform::Text *textTapToPlay = nullptr, *textButMission = nullptr, *textButChallenge = nullptr,
                   *textButUpVideo = nullptr, *textButTopRun = nullptr, *textButHero = nullptr,
                   *textButShop = nullptr, *textButOnline = nullptr, *textButApply = nullptr,
                   *textButCancel = nullptr, *textFindOpponents = nullptr,
                   *textTitleBonusFirst = nullptr, *textContentBonusFirst = nullptr,
                   *textButtonBonusFirst = nullptr, *textNoteGetFree = nullptr,
                   *textButShareFB = nullptr, *textButInviteFB = nullptr;

    // Buttons whose page or dialog may not be there yet: they show as switched off.
    struct Link {
        ButtonStatus* button = nullptr;
        platform::GameObject* target = nullptr;
        bool page = true;  // a page container (needs its page behaviour) or a dialog
    };
    std::vector<Link> links;
    ButtonStatus* buttonPause = nullptr;

    void Start() override;
    void Update() override;
    void CallStart() override;
    void ChangeAllLanguage() override;

    bool CheckNoMessageShow() const;
    void CheckTapNow();
    void ShowRateBox();
    void EffectAddSkisKeys();
    void UpdateNewTotalSkis();
    void UpdateNewTotalKey();
    void UpdateNeedKeys(int total);
    void UpdateKeys();

    void ButtonPauseGameClick();
    void ButtonRankingClick();
    void ButtonHeroClick();
    void ButtonShopClick();
    void ButtonOnlineClick();
    void ButtonSettingClick();
    void ButtonSkisMenuClick();
    void ButtonKeyMenuClick();
    void ButtonMissionsClick();
    void ButtonChallengeClick();
    void ButtonRateClick();
    // Share the game (its reward character once) and invite friends (coins per friend).
    void ButtonShareFBClick();
    void ButtonInviteFBClick();

private:
    // The back key on an open dialog: the top one (drawn last) closes as its close button
    // would. False when the top dialog answers the key itself or has no way to close.
    bool CloseTopDialog();
    void SwitchFromMain(platform::GameObject* page);
    void RefreshLinks();
    int lastStatus_ = -1;
};

}  // namespace zarvel
