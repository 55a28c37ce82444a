#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

class WorldBendState;

// Hands the drifting bend amounts to the renderer while its object is active; switched
// off (the "curved world" setting), the world is drawn flat.
class CurvedWorldView : public platform::Behaviour {
public:
    WorldBendState* bend = nullptr;
    // Renderer bend per unit of drift: sideways, and vertical (negative bends the horizon
    // down).
    float scaleX = 0.4f, scaleY = -0.6f;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};

}  // namespace zarvel
