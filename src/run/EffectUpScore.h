#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// Counts a text up from 0 to a value in a few physics steps while it pulses yellow and a
// little larger; the result, high-score, shop, characters and rankings pages use it.
class EffectUpScore : public platform::Behaviour {
public:
    int timeEffect = 10;
    int runTime = 0;
    int timeHalfEffect = 5;
    platform::Color colorEffect{1, 0.92f, 0.016f, 1};
    int addSizeFont = 5;
    platform::Text* myText = nullptr;
    bool mesEffect = false;
    platform::Color oldColor{1, 1, 1, 1};
    float oldSize = 20;
    float stepScore = 0;
    platform::Vec4 stepColor{0};
    float stepSize = 0;
    bool runUp = true;
    float scoreNew = 0, scoreRun = 0;

    void Awake() override;
    void FixedUpdate() override;
    void StartEffect(float score);
};

}  // namespace zarvel
