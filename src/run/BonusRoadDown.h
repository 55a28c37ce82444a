#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// A floor panel of the bonus road: the runner's touch makes it dip, spring back and, a
// moment later, drop away with whoever stands on it.
class BonusRoadDown : public platform::Behaviour {
public:
    platform::GameObject* parentTran = nullptr;
    platform::Vec2 timeFall{0.1f, 0.5f};
    float timeDownStart = 0.2f, speedDownStart = 16;
    float timeDownEnd = 0.4f, speedDownEnd = 8;
    float timeDownTrap = 2.0f, speedDownTrap = 70;
    int percentPlay = 100;
    bool statusRun = false;
    float runStart = 0, runEnd = 0, runTrap = 0;
    bool startRunStart = false, startRunEnd = false, startRunTrap = false;

    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& c) override;

    bool GetStatusTrap() const { return startRunTrap; }
    void StartTrap();

private:
    void Move(float dy);
};

}  // namespace zarvel
