#include "run/MessageSaveMe.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/DialogBehaviour.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

long long MessageSaveMe::Price() {
    return Modules::timeSaveMe >= 31 ? (1LL << 31) : (1LL << Modules::timeSaveMe);
}

void MessageSaveMe::StartShowMessage() {
    Modules::SetStatusButShareVideo(butShareVideo);
    LocalText::SetA(textSaveMe, AllLanguages::playSaveMe);
    LocalText::SetA(textButUpVideo, AllLanguages::menuUpVideo);
    if (totalTextKey) totalTextKey->SetText(std::to_string(Modules::totalKey));
    if (textKey) textKey->SetText(std::to_string(Price()));
    if (iconCooldown) iconCooldown->SetFillAmount(1);
    totalTime = Modules::SecondsToTimePerFrame(timeCooldown);
    tunTime = 0;
    mesShow = true;
}

void MessageSaveMe::FixedUpdate() {
    if (!mesShow) return;
    if (tunTime < totalTime) {
        ++tunTime;
        if (iconCooldown)
            iconCooldown->SetFillAmount(
                std::clamp(1.0f - float(tunTime) / float(std::max(1, totalTime)), 0.0f, 1.0f));
        return;
    }
    mesShow = false;
    EndOffer();
    gameObject()->SetActive(false);
}

void MessageSaveMe::ButtonSaveMeClick() {
    if (tunTime >= totalTime) return;  // too late
    Modules::PlayAudioClipFree(Modules::audioButton, false);
    if (!Modules::HandleReborn()) {
        // Too few keys: the buy-keys dialog says how many a revive needs; without one the
        // offer simply ends.
        if (auto* buy = Modules::mesNotEnoughKey
                            ? Modules::mesNotEnoughKey.get()->GetComponent<DialogBehaviour>()
                            : nullptr) {
            buy->StartShowMessage();
        } else {
            tunTime = totalTime;
            mesShow = false;
            EndOffer();
            gameObject()->SetActive(false);
            return;
        }
    }
    Close();
    tunTime = 0;
    mesShow = false;
}

void MessageSaveMe::PanelOutsideClick() {
    if (!mesShow) return;  // the offer has already ended
    mesShow = false;
    EndOffer();
    gameObject()->SetActive(false);
}

void MessageSaveMe::EndOffer() {
    Modules::EndRunWithoutRevive();
}

void MessageSaveMe::Close() {
    if (auto* a = gameObject()->GetComponent<Animator>())
        a->SetTrigger("TriClose");
    else
        gameObject()->SetActive(false);
}

nlohmann::json MessageSaveMe::DumpState() const {
    return {{"shown", gameObject()->activeInHierarchy() && mesShow},
            {"price", Price()},
            {"stepsLeft", std::max(0, totalTime - tunTime)}};
}

}  // namespace zarvel
