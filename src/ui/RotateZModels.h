#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel {

// A thumbnail that spins about its z axis while started and stands exactly at its
// original angles again when stopped.
class RotateZModels : public platform::Behaviour {
public:
    float speedRotate = 100;
    bool startStatus = false;
    platform::Vec3 originAngle{0};

    void FixedUpdate() override;
    void StartRotate();
    void StopRotate();
};

}  // namespace zarvel
