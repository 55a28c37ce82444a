#include "run/BarrierController.h"

#include "platform/core/GameObject.h"

namespace zarvel {

void BarrierController::CallStart() {
    ++countCallStart;
    // The shown case of the placement: lights off until the horn, live from now on.
    if (listLights) listLights->SetActive(false);
    statusPlay = false;
    startNow = true;
}

}  // namespace zarvel
