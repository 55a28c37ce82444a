/*
 * Sets parentBarrier once on waking, so its readers find it filled.
 */
#include "run/BarrierInformation.h"

namespace zarvel {

void BarrierInformation::Awake() {
    if (!parentBarrier) parentBarrier = gameObject();
}

}  // namespace zarvel
