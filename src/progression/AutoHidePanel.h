#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// Hides its object a while after it was shown (the reward banner of a run).
class AutoHidePanel : public platform::Behaviour {
public:
    float secondsShown = 2.5f;

    void OnEnable() override { shown_ = 0; }
    void Update() override;

private:
    float shown_ = 0;
};

}  // namespace zarvel
