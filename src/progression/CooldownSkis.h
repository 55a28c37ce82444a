#pragma once
#include "progression/CooldownReward.h"

namespace zarvel {

// "Get free Hoverboard": hoverboards for a watched video, once per cooldown.
class CooldownSkis : public CooldownReward {
protected:
    const Kind& kind() const override;
};

}  // namespace zarvel
