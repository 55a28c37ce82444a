#pragma once
#include "progression/CooldownReward.h"

namespace zarvel {

// "Get free Keys": keys for a watched video, once per cooldown.
class CooldownKey : public CooldownReward {
protected:
    const Kind& kind() const override;
};

}  // namespace zarvel
