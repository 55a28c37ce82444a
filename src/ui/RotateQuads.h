#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// Turns its object about its own z axis every physics step (degrees per second).
class RotateQuads : public platform::Behaviour {
public:
    float speedRotate = 100;

    void FixedUpdate() override;
    // One step of the turn: shared with RotateZModels.
    static void Turn(platform::Transform& t, float speedRotate);
};

}  // namespace zarvel
