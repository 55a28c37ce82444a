#include "run/BonusRoadDown.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace zarvel {

using platform::GameObject;

void BonusRoadDown::OnEnable() {
    statusRun = false;
    CancelInvoke(&BonusRoadDown::StartTrap);
    runStart = runEnd = runTrap = 0;
    startRunStart = startRunEnd = startRunTrap = false;
}

void BonusRoadDown::OnCollisionEnter(const platform::Collision& c) {
    if (statusRun) return;
    // Every contact draws, whoever touches; only the runner arms the panel.
    if (platform::Random::Range(0, 100) >= percentPlay) return;
    GameObject* other = c.gameObject;
    if (!other || other->layer() != platform::Layers::NameToLayer("MCG-Hero")) return;
    statusRun = true;
    runStart = 0;
    startRunStart = true;
}

void BonusRoadDown::Move(float dy) {
    GameObject* target = parentTran ? parentTran : gameObject();
    target->transform().Translate({0, dy, 0});
}

void BonusRoadDown::Update() {
    const float dt = float(platform::Time::deltaTime);
    if (startRunStart) {
        if (runStart < timeDownStart) {
            Move(-speedDownStart * dt);
            runStart += dt;
        } else {
            startRunStart = false;
            runEnd = 0;
            startRunEnd = true;
        }
    } else if (startRunEnd) {
        if (runEnd < timeDownEnd) {
            Move(speedDownEnd * dt);
            runEnd += dt;
        } else {
            startRunEnd = false;
            Invoke(&BonusRoadDown::StartTrap,
                   double(platform::Random::Range(timeFall.x, timeFall.y)));
        }
    } else if (startRunTrap) {
        if (runTrap < timeDownTrap) {
            Move(-speedDownTrap * dt);
            runTrap += dt;
        } else {
            startRunTrap = false;
        }
    }
}

void BonusRoadDown::StartTrap() {
    runTrap = 0;
    startRunTrap = true;
}

}  // namespace zarvel
