#pragma once
#include <memory>

#include "platform/core/Math.h"

namespace zarvel::platform {

// The backdrop of cameras that clear to the sky: a vertical gradient from the horizon to
// the zenith, a warm glow around the sun and soft clouds. rotation (degrees about the
// vertical) turns the glow and the clouds, so a slowly rising value drifts the sky.
class Sky {
public:
    Color zenith = Color::FromHex(0x3f8fe0);
    Color horizon = Color::FromHex(0xcfe6f5);
    Color ground = Color::FromHex(0xa9c7d8);  // below the horizon
    Color sunGlow = Color::FromHex(0xfff1cf);
    float sunAzimuth = 35;    // degrees, before rotation; 0 looks along +z
    float sunElevation = 28;  // degrees above the horizon
    float clouds = 0.55f;     // 0: clear sky
    float rotation = 0;       // degrees
};
using SkyPtr = std::shared_ptr<Sky>;

}  // namespace zarvel::platform
