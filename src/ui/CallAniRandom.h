#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Animator;
}

namespace zarvel {

// Idle animations of menu characters at random moments, only while they are in view on
// the main page.
class CallAniRandom : public platform::Behaviour {
public:
    platform::Animator* myAnimator = nullptr;
    std::string nameTrigger = "TriPlay";
    platform::Vec2 timeRandom{1, 5};

    void Start() override;
    void CallAni();
};

}  // namespace zarvel
