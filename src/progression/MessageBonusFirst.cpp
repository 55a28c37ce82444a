/*
 * Closing hides the dialog, then runs the game over, and plays the button sound last.
 */
#include "progression/MessageBonusFirst.h"

#include "platform/core/GameObject.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"

namespace zarvel {

void MessageBonusFirst::ButtonCloseBox() {
    gameObject()->SetActive(false);
    Modules::HandleGameOver();
    DeactiveMessageBox::PlayButtonSound();
}

}  // namespace zarvel
