/*
 * Restarts the sparks of the chosen side from the beginning, even mid-play; a side without
 * particles is ignored.
 */
#include "run/PlaySparksSkis.h"

#include "platform/render/ParticleSystem.h"

namespace zarvel {

void PlaySparksSkis::PlayParticle(bool leftSide) {
    platform::ParticleSystem* ps = leftSide ? parLeft : parRight;
    if (!ps) return;
    ps->Stop();
    ps->Play();
}

}  // namespace zarvel
