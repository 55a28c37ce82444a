#include "ui/CallAniRandom.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

CallAniRandom::CallAniRandom() {
    RegisterMethod("CallAni", [this] { CallAni(); });
}

void CallAniRandom::Start() {
    Invoke("CallAni", Random::Range(timeRandom.x, timeRandom.y));
}

void CallAniRandom::CallAni() {
    Transform* parent = transform().parent();
    const bool shown = gameObject()->activeInHierarchy() &&
                       (!parent || parent->gameObject()->activeInHierarchy()) &&
                       Modules::containMainGame &&
                       Modules::containMainGame.get()->activeInHierarchy();
    if (shown && myAnimator) myAnimator->SetTrigger(nameTrigger);
    Invoke("CallAni", Random::Range(timeRandom.x, timeRandom.y));
}

}  // namespace zarvel
