/*
 * Fills the share dialog's captions in the current language; the share button hands the request to
 * Modules and then closes the dialog through the close button's own path.
 */
#include "online/MessageShareFB.h"

#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

void MessageShareFB::StartShowMessage() {
    LocalText::SetA(textTitle, AllLanguages::menuShare);
    LocalText::SetB(textNote, AllLanguages::menuNoteShare);
    LocalText::SetA(textButton, AllLanguages::menuButtonShare);
}

void MessageShareFB::ButtonShareClick() {
    Modules::ClickShareFB();
    ButtonCloseClick();
}

void MessageShareFB::ButtonCloseClick() {
    DeactiveMessageBox::CloseBox(gameObject());
    DeactiveMessageBox::PlayButtonSound();
}

}  // namespace zarvel
