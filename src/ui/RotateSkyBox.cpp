/*
 * Sets the angle from total game time and does not add steps, so after a standstill the sky
 * resumes at the current time's angle.
 */
#include "ui/RotateSkyBox.h"

#include "platform/core/Time.h"
#include "platform/render/RenderSettings.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void RotateSkyBox::Update() {
    if (Modules::reducedEffect >= 2 || Modules::skyEffect < 1) return;
    Sky* sky = myMatSky ? myMatSky.get() : RenderSettings::sky.get();
    if (sky) sky->rotation = float(Time::time) * speed;
}

}  // namespace zarvel
