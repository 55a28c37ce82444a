#pragma once
#include "platform/core/GameObject.h"

namespace zarvel::platform::bench {

// A downtown stretch of track as the run shows it: three lanes of rails, kerbs, trains,
// barriers, coin lines, blocks of buildings in sand and terracotta with windows, trees
// and lamps; about 1500 mesh renderers under one root that moves like the track. Sets the
// camera, the warm side light, the sky, fog of the horizon colour and the world bend.
class CityView {
public:
    static GameObject* Build();  // returns the moving root
    // Moves the track toward the camera as a run does (wraps every 12 units).
    static void Advance(GameObject* root, float dz);
};

}  // namespace zarvel::platform::bench
