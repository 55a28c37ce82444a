#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace zarvel::platform {
class MeshRenderer;
}

namespace zarvel {

// A signal light beside the track: red, green, then yellow when it has one, at random
// intervals. Decoration only.
class ChangeLightFence : public platform::Behaviour {
public:
    platform::MaterialPtr lightRed, lightGreen, lightYellow;
    platform::Vec2 timeChange{5, 10};
    bool lightRedNow = true;
    bool lightYellowNow = false;
    platform::MeshRenderer* myMesh = nullptr;

    void Start() override;
    void UpdateNewLight();

private:
    void ScheduleNext();
};

}  // namespace zarvel
