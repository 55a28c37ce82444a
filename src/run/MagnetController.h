#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

enum class TypeMagnet { magnet = 0, sneaker = 1, hoverboard = 2 };

// Pulls revealed coins around an attached power-up model: the magnet draws every coin in
// reach to itself, the sneakers and the hoverboard only the coins the runner passes over.
class MagnetController : public platform::Behaviour {
public:
    float radiusMagnet = 10.0f;
    float speedMove = 0.1f;
    float radiusEnd = 0.1f;
    TypeMagnet typeMagnet = TypeMagnet::magnet;

    void FixedUpdate() override;
    void SetupCoins(platform::GameObject* coinSet, platform::GameObject* objectFollow);

private:
    double oldTimeScan_ = -1;
};

}  // namespace zarvel
