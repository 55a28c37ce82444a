#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel {

// On each reward template of the mystery box: what it pays and how it is named.
class ItemBonusInformation : public platform::Behaviour {
public:
    int codeItem = 0;
    int indexInfo = 0;  // into AllLanguages::otherNameItemBonus and otherInfoItemBonus
    platform::Vec2 valueItem{1.0f, 1.0f};  // the amount range, minimum first
};

}  // namespace zarvel
