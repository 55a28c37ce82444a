/*
 * Opens, closes and hides dialogs, mostly through animator triggers. OpenBox and CloseBox start
 * the animations, whose clips call back the two methods registered by name.
 */
#include "state/DeactiveMessageBox.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

DeactiveMessageBox::DeactiveMessageBox() {
    RegisterMethod("DeactiveBox", [this] { DeactiveBox(); });
    RegisterMethod("PlayAudioShow", [this] { PlayAudioShow(); });
}

void DeactiveMessageBox::DeactiveBox() {
    gameObject()->SetActive(false);
}

void DeactiveMessageBox::PlayAudioShow() {
    Modules::PlayAudioClipFree(Modules::audioShowMessage, false);
}

void DeactiveMessageBox::OpenBox(GameObject* box) {
    if (!box) return;
    box->SetActive(true);
    if (auto* animator = box->GetComponent<Animator>()) {
        // A TriClose still pending after a quick close and reopen would shut the box again.
        animator->ResetTrigger("TriClose");
        animator->SetTrigger("TriOpen");
    }
    PlayButtonSound();
}

void DeactiveMessageBox::CloseBox(GameObject* box) {
    // Skipping a hidden box leaves no TriClose waiting for its next opening.
    if (!box || !box->activeSelf()) return;
    if (auto* animator = box->GetComponent<Animator>()) {
        animator->ResetTrigger("TriOpen");
        animator->SetTrigger("TriClose");
    } else {
        // Without an animator no clip would ever hide the box, so it is hidden at once.
        box->SetActive(false);
    }
}

bool DeactiveMessageBox::IsOpen(const GameObject* box) {
    return box && !box->IsDestroyed() && box->activeInHierarchy();
}

void DeactiveMessageBox::PlayButtonSound() {
    Modules::PlayAudioClipFree(Modules::audioButton, false);
}

}  // namespace zarvel
