#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// The transition curtain between scenes: opens itself when a scene starts, or closes
// when asked to before a scene change.
class RunEffectPanel : public platform::Behaviour {
public:
    bool startOpen = true;
    float timeRun = 1.1f;

    void Start() override;
    void CallClose();

private:
    void DestroyPanel();
};

}  // namespace zarvel
