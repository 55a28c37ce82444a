#pragma once
#include "platform/core/Component.h"

namespace zarvel::platform {

// Cuts drawing and pointer hits of everything below to this object's rectangle (the
// viewport of a scroll list).
class RectMask : public Component {};

}  // namespace zarvel::platform
