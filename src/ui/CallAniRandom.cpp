#include "ui/CallAniRandom.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void CallAniRandom::Start() {
    Invoke(&CallAniRandom::CallAni, Random::Range(timeRandom.x, timeRandom.y));
}

void CallAniRandom::CallAni() {
    Transform* parent = transform().parent();
    const bool shown = gameObject()->activeInHierarchy() &&
                       (!parent || parent->gameObject()->activeInHierarchy()) &&
                       Modules::containMainGame &&
                       Modules::containMainGame.get()->activeInHierarchy();
    if (shown && myAnimator) myAnimator->SetTrigger(nameTrigger);
    Invoke(&CallAniRandom::CallAni, Random::Range(timeRandom.x, timeRandom.y));
}

}  // namespace zarvel
