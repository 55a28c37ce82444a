/*
 * Spawns a number from the prefab under this object and gives it the start value and this object,
 * which the number itself hides once it has counted down to zero.
 */
#include "ui/MessageTimeCount.h"

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "state/LocalText.h"
#include "ui/UpdateCountTime.h"

namespace zarvel {

using namespace platform;

void MessageTimeCount::StartCount() {
    LocalText::SetA(textStartIn, AllLanguages::playStartIn);
    if (!effectTimeShow || !*effectTimeShow) return;
    GameObject* number = Instantiate(*effectTimeShow, &transform());
    number->transform().SetLocalPosition(pointShow);
    if (auto* count = number->GetComponent<UpdateCountTime>()) {
        count->parentMe = gameObject();
        count->timeBegin = numberBegin;
    }
}

}  // namespace zarvel
