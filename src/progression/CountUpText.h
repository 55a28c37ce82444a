#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// A number that counts up from 0 to its target over a moment (the best score on the shop
// and characters pages).
class CountUpText : public platform::Behaviour {
public:
    platform::Text* text = nullptr;
    float timeCountUp = 1.0f;

    void CountTo(float target);
    void Update() override;
    float shown() const { return shown_; }

private:
    void Show();
    float shown_ = 0, target_ = 0;
};

}  // namespace zarvel
