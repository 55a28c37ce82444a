#pragma once
// Small helpers shared by the runner's source files (HeroController*.cpp); not for other code.
#include <cmath>
#include <cstdint>

#include "platform/core/GameObject.h"
#include "run/CameraController.h"
#include "run/PowerUp.h"
#include "state/Modules.h"

namespace zarvel::heroshared {

inline long long IdOf(const platform::GameObject* go) {
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(go));
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// A flight (trampoline, jetpack, hoverbike) is on.
inline bool Flying() {
    return PowerUp::AnyFlight();
}

inline bool InGuide() {
    return Modules::gameGuide == GameGuide::YES;
}

inline void ResetCameraFollow() {
    if (auto* cam = CameraController::Current()) cam->ResetTimeFollow();
}

// No cap on a clip's speed.
constexpr float kNoCap = -1;

}  // namespace zarvel::heroshared
