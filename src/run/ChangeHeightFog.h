#pragma once
#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel {

// On the camera: during the balloon flight the fog closes in and the far city backdrop
// fades out as the runner rises. The renderer reads fogStart, fogEnd and backdropColor
// (or binds onChange to be told at once).
class ChangeHeightFog : public platform::Behaviour {
public:
    float maxHeight = 50.0f;
    platform::Vec2 fogOrigin{70, 130};
    platform::Vec2 fogMinValue{0, 30};
    platform::Color colorOrigin{1, 1, 1, 1};

    // Current values, for the renderer's fog and the backdrop material.
    float fogStart = 70, fogEnd = 130;
    platform::Color backdropColor{1, 1, 1, 1};
    std::function<void(const ChangeHeightFog&)> onChange;

    void FixedUpdate() override;
    void ResetValue();

private:
    void Changed();
};

}  // namespace zarvel
