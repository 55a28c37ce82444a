#include "ui/DestroyParticle.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void DestroyParticle::DestroyMe() {
    GameObject::Destroy(gameObject());
}

void DestroyParticle::Start() {
    if (!listSound.empty()) sound = listSound[size_t(Random::Range(0, int(listSound.size())))];
    if (sound) Modules::PlayAudioClipFree(sound, sound->name() == "EatCoin");
    if (timeMore < 0) return;
    auto* particles = gameObject()->GetComponent<ParticleSystem>();
    Invoke(&DestroyParticle::DestroyMe, double((particles ? particles->duration : 0) + timeMore));
}

}  // namespace zarvel
