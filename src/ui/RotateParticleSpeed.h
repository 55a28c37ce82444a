#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// Aims the speed streaks by the screen's shape: -135 degrees in portrait, up to -110 in
// landscape.
class RotateParticleSpeed : public platform::Behaviour {
public:
    float numChange = 15;

    void Update() override;
    static float AngleFor(int width, int height, float numChange);
};

}  // namespace zarvel
