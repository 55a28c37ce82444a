#include "run/ChangeHeightFog.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

void ChangeHeightFog::FixedUpdate() {
    platform::GameObject* hero = Modules::mainCharacter.get();
    if (!hero || hero->IsDestroyed() || Modules::statusGame != StatusGame::flyScene) return;
    float k = maxHeight != 0 ? hero->transform().position().y / maxHeight : 0;
    fogStart = std::max(fogOrigin.x * (1 - k), fogMinValue.x);
    fogEnd = std::max(fogOrigin.y * (1 - k), fogMinValue.y);
    backdropColor = {colorOrigin.r, colorOrigin.g, colorOrigin.b, std::max(1 - k, 0.f)};
    Changed();
}

void ChangeHeightFog::ResetValue() {
    fogStart = fogOrigin.x;
    fogEnd = fogOrigin.y;
    backdropColor = colorOrigin;
    Changed();
}

void ChangeHeightFog::Changed() {
    if (onChange) onChange(*this);
}

}  // namespace zarvel
