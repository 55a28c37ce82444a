#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// Marks the splash object of the loading scene; it has nothing to do.
class SplashManager : public platform::Behaviour {};

}  // namespace zarvel
