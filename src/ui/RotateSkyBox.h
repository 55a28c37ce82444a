#pragma once
#include "platform/core/Behaviour.h"
#include "platform/render/Sky.h"

namespace zarvel {

// Drifts the sky's glow and clouds with game time while the sky effects are on and the
// effects level is High or Medium; otherwise the sky stands still where it is.
class RotateSkyBox : public platform::Behaviour {
public:
    platform::SkyPtr myMatSky;  // null: the scene's sky
    float speed = 1.0f;

    void Update() override;
};

}  // namespace zarvel
