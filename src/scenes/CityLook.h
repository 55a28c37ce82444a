#pragma once
#include <string>

#include "platform/core/Math.h"
#include "run/TrackLibrary.h"

namespace zarvel::platform {
class GameObject;
class Light;
}  // namespace zarvel::platform

namespace zarvel {

// The light and air of a run: the sun, the sky gradient, fog of the horizon colour that
// hides the far end of the row, and the gentle bend of the world at the horizon. One look
// per theme; colours named in the library's theme (sky, horizon, fog, light) win over the
// built-in ones.
class CityLook {
public:
    struct Look {
        platform::Color zenith, horizon, ground, fog, sun, ambientSky, ambientGround;
        float sunIntensity = 1;
        float sunPitch = 42, sunYaw = -35;  // degrees
        float fogStart = 60, fogEnd = 150;
        float bendY = -0.55f, bendX = -0.25f;
        float clouds = 0.6f;
        // Far enough for the fog to have swallowed everything: a camera plane past this
        // only draws what nobody sees.
        float farClip() const { return fogEnd + 30; }
    };

    // The look of a theme ("downtown", "harbour", "evening", "bonusGold", "bonusFestival";
    // any other name gets downtown's), with the library's colours when given.
    static Look For(const std::string& theme, const TrackLibrary* library = nullptr);
    // Sets the render settings and the scene's sun (the first live light, or a new object
    // "Sun" when there is none) to the look. Returns the sun's light.
    static platform::Light* Apply(const std::string& theme, const TrackLibrary* library = nullptr);
    static platform::Light* Apply(const Look& look);
};

}  // namespace zarvel
