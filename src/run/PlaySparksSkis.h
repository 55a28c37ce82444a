#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class ParticleSystem;
}

namespace zarvel {

// The sparks under a hoverboard riding a wall.
class PlaySparksSkis : public platform::Behaviour {
public:
    platform::ParticleSystem* parLeft = nullptr;
    platform::ParticleSystem* parRight = nullptr;
    void PlayParticle(bool leftSide);
};

}  // namespace zarvel
