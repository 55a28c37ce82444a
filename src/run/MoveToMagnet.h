#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class GameObject;
class Transform;
}  // namespace zarvel::platform

namespace zarvel {

// On a coin being pulled: flies it to its magnet and counts it there.
class MoveToMagnet : public platform::Behaviour {
public:
    platform::GameObject* myMagnet = nullptr;
    // Where the magnet is on the runner ("" for the runner itself).
    std::string targetName;
    float speedMove = 0.1f;
    float radiusEnd = 0.1f;

    void Start() override;
    void FixedUpdate() override;

private:
    void DestroyMe();
    platform::Transform* oldParent_ = nullptr;
    bool done_ = false;
};

}  // namespace zarvel
