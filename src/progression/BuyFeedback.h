#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// What a refused purchase looks and sounds like on its buy button: the button shakes, the
// price turns red for a moment and a dull thud plays, beside the row's own message.
class BuyFeedback : public platform::Behaviour {
public:
    platform::Text* textCost = nullptr;  // the price label turned red
    platform::Color colorRefused{0.94f, 0.28f, 0.44f, 1};
    float timeShake = 0.4f;     // seconds of the shake
    float amplitudeShake = 10;  // reference pixels, to either side
    float timeRed = 1.0f;       // seconds the price stays red
    int refusals = 0;           // refused presses so far

    void Update() override;
    void OnDisable() override;
    void Refuse();
    // The shake and the red price are showing.
    bool showing() const { return shaking_ || red_; }

private:
    void RestorePrice();
    void StopShake();
    platform::Color priceColor_{1, 1, 1, 1};
    platform::Vec3 restPoint_{0};
    float shakeTime_ = 0;
    bool shaking_ = false, red_ = false;
};

}  // namespace zarvel
