#pragma once
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class AudioClip;
}

namespace zarvel {

// A one-off effect: plays its sound (or one of several) and removes itself when its
// particles have played out, timeMore seconds later; a negative timeMore keeps it.
class DestroyParticle : public platform::Behaviour {
public:
    std::shared_ptr<platform::AudioClip> sound;
    std::vector<std::shared_ptr<platform::AudioClip>> listSound;
    float timeMore = 0;

    void Start() override;

private:
    void DestroyMe();
};

}  // namespace zarvel
