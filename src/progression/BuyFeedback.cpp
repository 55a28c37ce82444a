#include "progression/BuyFeedback.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void BuyFeedback::Refuse() {
    ++refusals;
    Modules::PlayAudioClipFree(Modules::audioCollider, false);
    if (!shaking_) restPoint_ = transform().localPosition();
    shaking_ = true;
    shakeTime_ = 0;
    if (textCost) {
        if (!red_) priceColor_ = textCost->color;
        textCost->color = colorRefused;
        red_ = true;
    }
    CancelInvoke(&BuyFeedback::RestorePrice);
    Invoke(&BuyFeedback::RestorePrice, timeRed);
}

void BuyFeedback::Update() {
    if (!shaking_) return;
    // Real time: the shop is also open while a run's game time stands still.
    shakeTime_ += Time::unscaledDeltaTime;
    if (shakeTime_ >= timeShake) {
        StopShake();
        return;
    }
    const float fade = 1 - shakeTime_ / timeShake;
    const float dx = amplitudeShake * fade * std::cos(shakeTime_ * 2 * 3.14159265f * 9);
    transform().SetLocalPosition(restPoint_ + Vec3(dx, 0, 0));
}

void BuyFeedback::OnDisable() {
    StopShake();
    RestorePrice();
}

void BuyFeedback::StopShake() {
    if (!shaking_) return;
    shaking_ = false;
    transform().SetLocalPosition(restPoint_);
}

void BuyFeedback::RestorePrice() {
    if (!red_) return;
    red_ = false;
    if (textCost) textCost->color = priceColor_;
}

}  // namespace zarvel
