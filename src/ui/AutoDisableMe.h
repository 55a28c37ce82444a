#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Image;
}

namespace zarvel {

// A placeholder that hides itself once the real picture has arrived in imageCheck.
class AutoDisableMe : public platform::Behaviour {
public:
    platform::Image* imageCheck = nullptr;

    void FixedUpdate() override;
};

}  // namespace zarvel
