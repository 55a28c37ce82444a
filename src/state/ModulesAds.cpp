/*
 * Counts calls and requests an interstitial when the count is reached: with timeShowInterstitial
 * at 3, the third.
 */
#include "state/AdvertFront.h"
#include "state/Modules.h"

namespace zarvel {

void Modules::CheckShowAds() {
    if (runTimeShowInterstitial < timeShowInterstitial - 1) {
        ++runTimeShowInterstitial;
        return;
    }
    if (auto* ads = AdvertFront::current()) ads->ShowInterstitial();
    runTimeShowInterstitial = 0;
}

}  // namespace zarvel
