/*
 * Animates a number by adding a fixed share of the score each physics step while colour and font
 * size go out and come back. Awake must run before StartEffect, which works from the colour and
 * half time saved there; FixedUpdate then plays the two halves and restores the text's look.
 */
#include "run/EffectUpScore.h"

#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

void EffectUpScore::Awake() {
    myText = gameObject()->GetComponent<platform::Text>();
    timeHalfEffect = timeEffect / 2;
    if (myText) {
        oldColor = myText->color;
        oldSize = myText->fontSize;
    }
}

void EffectUpScore::StartEffect(float score) {
    scoreNew = score;
    stepScore = score / float(timeEffect);
    // A timeEffect of 1 halves to 0 in whole numbers; the floor of 1 keeps the divisions below
    // valid.
    const float half = float(std::max(1, timeHalfEffect));
    stepColor = (colorEffect.ToVec4() - oldColor.ToVec4()) / half;
    stepSize = float(addSizeFont) / half;
    scoreRun = 0;
    runTime = 0;
    runUp = true;
    mesEffect = true;
}

void EffectUpScore::FixedUpdate() {
    if (!mesEffect || !myText) return;
    scoreRun += stepScore;
    myText->SetText(std::to_string(Modules::RoundHalfEven(scoreRun)));
    if (runTime < timeHalfEffect) {
        ++runTime;
        const float sign = runUp ? 1.0f : -1.0f;
        const platform::Vec4 c = myText->color.ToVec4() + stepColor * sign;
        myText->color = {c.x, c.y, c.z, c.w};
        myText->fontSize = float(std::lround(myText->fontSize + stepSize * sign));
        return;
    }
    if (runUp) {
        runUp = false;
        runTime = 0;
        return;
    }
    mesEffect = false;
    // The end state is written from saved values, not from the running sums, so rounding on the
    // way leaves no trace.
    myText->SetText(std::to_string(Modules::RoundHalfEven(scoreNew)));
    myText->color = oldColor;
    myText->fontSize = oldSize;
}

}  // namespace zarvel
