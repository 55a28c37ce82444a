#include "run/ChangeLightFence.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"

namespace zarvel {

void ChangeLightFence::Start() {
    lightRedNow = true;
    myMesh = gameObject()->GetComponent<platform::MeshRenderer>();
    ScheduleNext();
}

void ChangeLightFence::ScheduleNext() {
    Invoke(&ChangeLightFence::UpdateNewLight,
           double(platform::Random::Range(timeChange.x, timeChange.y)));
}

void ChangeLightFence::UpdateNewLight() {
    platform::MaterialPtr next;
    if (lightRedNow) {
        next = lightGreen;
        lightRedNow = false;
        // Cleared on green so that yellow gets its turn again; without a yellow material the light
        // just alternates between green and red.
        lightYellowNow = false;
    } else if (lightYellow && !lightYellowNow) {
        next = lightYellow;
        lightYellowNow = true;
    } else {
        next = lightRed;
        lightRedNow = true;
    }
    // A missing material leaves the old one showing, but the cycle still advances.
    if (myMesh && next) myMesh->material = next;
    ScheduleNext();
}

}  // namespace zarvel
