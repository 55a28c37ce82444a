#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// The track pool lives only while the main page is shown.
class CheckActiveMain : public platform::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace zarvel
