/*
 * Spins through RotateQuads::Turn while started; originAngle must hold the resting angles
 * beforehand, because StopRotate writes it back as they are.
 */
#include "ui/RotateZModels.h"

#include "platform/core/Transform.h"
#include "ui/RotateQuads.h"

namespace zarvel {

void RotateZModels::FixedUpdate() {
    if (startStatus) RotateQuads::Turn(transform(), speedRotate);
}

void RotateZModels::StartRotate() {
    startStatus = true;
}

void RotateZModels::StopRotate() {
    startStatus = false;
    transform().SetLocalEulerAngles(originAngle);
}

}  // namespace zarvel
