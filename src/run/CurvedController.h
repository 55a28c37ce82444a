#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel {

class WorldBendState;

// A slow random drift of the world bending between its limits, faster at higher speed.
class CurvedController : public platform::Behaviour {
public:
    float maxXBend = 2, minXBend = -2;
    float maxXBias = 10, minXBias = 0;
    float maxYBend = 1.5f, minYBend = 0.5f;
    float maxYBias = 10, minYBias = 0;
    platform::Vec2 speedXBend{-0.01f, 0.01f}, speedYBend{-0.01f, 0.01f};
    platform::Vec2 speedXBias{-0.01f, 0.01f}, speedYBias{-0.01f, 0.01f};

    // The shader controller on the same object.
    WorldBendState* bend = nullptr;

    void Start() override;
    void FixedUpdate() override;

private:
    struct Drift {
        bool run = false;
        float change = 0;
    };
    static void Step(float& value, float lo, float hi, const platform::Vec2& speed, Drift& d);
    Drift xBend_, yBend_, xBias_, yBias_;
};

}  // namespace zarvel
