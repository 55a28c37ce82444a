#include "run/PlayParticle.h"

#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "run/HighItemsController.h"

namespace zarvel {

using platform::ParticleSystem;

const std::vector<ParticleSystem*>& PlayParticle::Systems() {
    if (!found_) {
        systems_ = gameObject()->GetComponentsInChildren<ParticleSystem>(true);
        found_ = true;
    }
    return systems_;
}

void PlayParticle::Play(bool isCoins) {
    Modules::PlayAudioClipFree(audioPlay, isCoins);
    for (auto* ps : Systems()) {
        ps->Clear();
        ps->Play();
    }
}

bool PlayParticle::IsPlay() {
    // An effect under a hidden object (a sparkle on a coin already picked up) plays for
    // nobody.
    const auto& systems = Systems();
    return !systems.empty() && systems.front()->IsPlaying() &&
           systems.front()->gameObject()->activeInHierarchy();
}

void PlayParticle::OnDestroy() {
    // A sparkle goes with the coin it was attached to; the pools must not keep it.
    if (auto* high = HighItemsController::Current()) high->ForgetEffect(gameObject());
}

}  // namespace zarvel
