/*
 * Counts a displayed number from 0 up to a target, which CountTo sets and Update approaches each
 * frame.
 */
#include "progression/CountUpText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace zarvel {

void CountUpText::CountTo(float target) {
    shown_ = 0;
    target_ = target;
    Show();
}

void CountUpText::Update() {
    if (shown_ >= target_) return;
    const float step =
        timeCountUp > 0 ? target_ / timeCountUp * platform::Time::deltaTime : target_;
    // A target of 10 over 1 s at 0.02 s a frame gives 0.2, raised to 1.
    shown_ = std::min(target_, shown_ + std::max(step, 1.0f));
    Show();
}

void CountUpText::Show() {
    if (text) text->SetText(std::to_string(std::lround(shown_)));
}

}  // namespace zarvel
