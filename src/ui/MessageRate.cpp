/*
 * Fills the rating prompt's texts and handles its two buttons. Rating opens the store link,
 * records the click and then closes like the close button.
 */
#include "ui/MessageRate.h"

#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void MessageRate::StartShowMessage() {
    LocalText::SetA(textTitle, AllLanguages::menuRate);
    LocalText::SetB(textNote, AllLanguages::menuNoteRate);
    LocalText::SetA(textButton, AllLanguages::menuButtonRate);
}

void MessageRate::ButtonRateClick() {
    Device::OpenURL(Modules::linkChange + Modules::linkStoreGame);
    // Set before SaveRateGame, so the saved state already holds the click.
    Modules::clickRate = 1;
    Modules::SaveRateGame();
    ButtonCloseClick();
}

void MessageRate::ButtonCloseClick() {
    DeactiveMessageBox::CloseBox(gameObject());
    DeactiveMessageBox::PlayButtonSound();
}

}  // namespace zarvel
