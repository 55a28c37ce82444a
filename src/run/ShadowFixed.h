#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"

namespace zarvel {

// A blob shadow under a character: a copy of fakeShadow kept on the ground straight below.
class ShadowFixed : public platform::Behaviour {
public:
    platform::Prefab fakeShadow;
    platform::GameObject* pointRaycast = nullptr;
    uint32_t colliderAllow = 0xffffffffu;  // layers the ray may hit
    platform::GameObject* shadowShow = nullptr;
    platform::Vec3 lastHit{0};

    void Update() override;
    void OnDestroy() override;
    void SetActiveShadow(bool value);
    void RemoveShadow();
};

}  // namespace zarvel
