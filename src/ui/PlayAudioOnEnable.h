#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// The bonus text's sound, each time its object is shown.
class PlayAudioOnEnable : public platform::Behaviour {
public:
    void OnEnable() override;
};

}  // namespace zarvel
