#pragma once
#include "platform/core/Component.h"

namespace zarvel {

// The world-bending amounts the renderer's bending shader reads: a bend and a bias on
// each of the sideways (x) and vertical (y) axes. CurvedController drifts them.
class WorldBendState : public platform::Component {
public:
    float xBend = 0, yBend = 0;
    float xBias = 0, yBias = 0;
};

}  // namespace zarvel
