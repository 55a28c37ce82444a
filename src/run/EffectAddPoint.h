#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// The "+N" that pops up when the multiplier grows, and goes away by itself.
class EffectAddPoint : public platform::Behaviour {
public:
    // Modules.ShowPanelEffectAddPoint: "+pointAdd" at a spot under parent for timeDestroy s.
    static platform::GameObject* Show(int pointAdd, platform::Vec3 location,
                                      platform::GameObject* parent, float timeDestroy);

private:
    void DestroySelf();
};

}  // namespace zarvel
