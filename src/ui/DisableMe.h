#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// Hides its own object at the end of an animation (the clip's event DisableObjects).
class DisableMe : public platform::Behaviour {
public:
    DisableMe();
    void DisableObjects();
};

}  // namespace zarvel
