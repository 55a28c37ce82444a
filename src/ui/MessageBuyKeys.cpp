#include "ui/MessageBuyKeys.h"

#include "platform/core/GameObject.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

void MessageBuyKeys::StartShowMessage() {
    if (pageMainMenu) {
        // The price doubles with timeSaveMe: 0 asks for 1 key, 3 for 8. The cap at 30 keeps the
        // shift within a signed int.
        pageMainMenu->UpdateNeedKeys(1 << std::min(Modules::timeSaveMe, 30));
        pageMainMenu->UpdateKeys();
    }
    LocalText::SetA(textTitle, AllLanguages::playKeyNeed);
    LocalText::SetA(textApply, AllLanguages::menuApply);
    LocalText::SetA(textCancel, AllLanguages::menuCancel);
    DeactiveMessageBox::OpenBox(gameObject());
}

void MessageBuyKeys::EndRun() {
    Modules::EndRunWithoutRevive();
}

void MessageBuyKeys::ButtonApply() {
    // A revive that fails again ends the run, so the dialog closes either way.
    if (!Modules::HandleReborn()) EndRun();
    DeactiveMessageBox::PlayButtonSound();
    gameObject()->SetActive(false);
}

void MessageBuyKeys::ButtonCancel() {
    EndRun();
    gameObject()->SetActive(false);
    DeactiveMessageBox::PlayButtonSound();
}

}  // namespace zarvel
