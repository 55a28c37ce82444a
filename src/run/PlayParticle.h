#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "state/Modules.h"

namespace zarvel::platform {
class ParticleSystem;
}

namespace zarvel {

// A pickup effect: its sound and the particle systems of its children, played together.
class PlayParticle : public platform::Behaviour {
public:
    AudioClipRef audioPlay;

    // The sound (a coin's with the rising pitch of a quick series), then every child's
    // particles.
    void Play(bool isCoins);
    // Whether the first child's particles are still playing.
    bool IsPlay();
    void OnDestroy() override;

private:
    // The children's systems, found once: effects are built whole before they first play.
    const std::vector<platform::ParticleSystem*>& Systems();
    std::vector<platform::ParticleSystem*> systems_;
    bool found_ = false;
};

}  // namespace zarvel
