#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// First behaviour of the loading scene: counts the launch, stamps the free-reward clocks
// on the very first one and loads the saved progress into the registry.
class LoadDataGame : public platform::Behaviour {
public:
    static constexpr int kMaxLaunches = 1000;
    platform::GameObject* listResources = nullptr;

    void Awake() override;
};

}  // namespace zarvel
