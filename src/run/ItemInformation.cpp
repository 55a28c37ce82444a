#include "run/ItemInformation.h"

#include "platform/core/GameObject.h"

namespace zarvel {

void ItemInformation::CallStart() {
    ++countCallStart;
    startNow = true;
}

void ItemInformation::ResetItem() {
    startNow = false;
    if (meshShow) meshShow->transform().SetLocalRotation(platform::Quat(1, 0, 0, 0));
}

}  // namespace zarvel
