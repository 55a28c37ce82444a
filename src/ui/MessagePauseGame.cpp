/*
 * Freezes game time while the pause dialog is up and offers three ways on. Closing hands over to
 * the countdown, home banks the score and coins and resets the game, and settings opens through
 * the main menu page. UpdateLanguages is separate from ShowMessageBox so the language list can
 * refresh the texts without pausing again.
 */
#include "ui/MessagePauseGame.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "run/PageMainGame.h"
#include "run/TerrainController.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "ui/BackKey.h"
#include "ui/MessageTimeCount.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

using namespace platform;

void MessagePauseGame::Update() {
    if (!BackKey::Pressed()) return;
    // The settings opened over the pause take the key themselves.
    if (pageMainMenu && DeactiveMessageBox::IsOpen(pageMainMenu->mesSetting)) return;
    BackKey::Take();
    ButtonCloseClick();
}

void MessagePauseGame::ShowMessageBox() {
    Modules::SetStatusButShareVideo(butShareVideo);
    UpdateLanguages();
    // ButtonCloseClick leaves the scale at 0 when it starts the countdown; ButtonHomeClick sets it
    // back to 1 itself.
    Time::timeScale = 0;
}

void MessagePauseGame::UpdateLanguages() {
    LocalText::SetA(textSetting, AllLanguages::playSetting);
    LocalText::SetA(textGoHome, AllLanguages::playGoHome);
    LocalText::SetA(textButUpVideo, AllLanguages::menuUpVideo);
}

void MessagePauseGame::ButtonCloseClick() {
    // A second press while the dialog is already closing would start a second countdown.
    if (auto* animator = gameObject()->GetComponent<Animator>();
        animator && (animator->IsInState("Close") || animator->IsTriggerSet("TriClose")))
        return;
    DeactiveMessageBox::CloseBox(gameObject());
    if (countTimeResume) {
        // The countdown object is activated first, then given its effect, and started last.
        countTimeResume->SetActive(true);
        if (auto* count = countTimeResume->GetComponent<MessageTimeCount>()) {
            count->effectTimeShow = effectCount;
            count->StartCount();
        }
    }
    DeactiveMessageBox::PlayButtonSound();
}

void MessagePauseGame::ButtonHomeClick() {
    Modules::CheckShowAds();
    Time::timeScale = 1;
    Modules::UpdateIndexRunTerrain();
    // totalScore keeps the best run: 500 stays after a run of 300 and becomes 700 after one of
    // 700.
    if (Modules::scorePlayer > Modules::totalScore) {
        Modules::totalScore = Modules::scorePlayer;
        Modules::SaveScore();
    }
    // Coins add up instead, so this must run once per run: 120 plus 35 gives 155.
    Modules::totalCoin += Modules::coinPlayer;
    Modules::SaveCoin();
    gameObject()->SetActive(false);
    Modules::autoTapPlay = false;
    if (pageMainGame) pageMainGame->ResetGame();
}

void MessagePauseGame::ButtonSettingClick() {
    if (pageMainMenu) pageMainMenu->ButtonSettingClick();
}

}  // namespace zarvel
