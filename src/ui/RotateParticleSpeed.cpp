#include "ui/RotateParticleSpeed.h"

#include <algorithm>

#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

namespace zarvel {

using namespace platform;

float RotateParticleSpeed::AngleFor(int width, int height, float numChange) {
    // The whole-number quotient: 0 in portrait, 1 up to twice as wide as high.
    const int q = height > 0 ? width / height : 0;
    const float a = (-120 - numChange) + numChange * float(q) * 1.6666666f;
    return std::clamp(a, -135.0f, -110.0f);
}

void RotateParticleSpeed::Update() {
    transform().SetLocalEulerAngles({0, AngleFor(Screen::width, Screen::height, numChange), 0});
}

}  // namespace zarvel
