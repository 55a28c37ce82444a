#pragma once
#include "platform/core/Math.h"
#include "platform/render/Sky.h"

namespace zarvel::platform {

struct FogSettings {
    bool enabled = false;
    float start = 70;  // linear: no fog before start, full fog at end (view distance)
    float end = 130;
    Color color = Color::FromHex(0xcfe6f5);
};
// The world curves away from the camera with distance ahead (along +z): a point d units
// ahead moves by bend * max(d - bias, 0)^2 / 1000 on each axis, so bend 1 shifts a point
// 100 units ahead (with no bias) by 10 units. x is sideways, y is vertical (negative
// bends the horizon down).
struct BendSettings {
    bool enabled = false;
    float bendX = 0;
    float bendY = 0;
    float biasX = 0;
    float biasY = 0;
};

// Scene-wide drawing settings, changeable any frame.
class RenderSettings {
public:
    static inline FogSettings fog;
    static inline BendSettings bending;
    static inline SkyPtr sky = std::make_shared<Sky>();
    // Blob shadows: darkness at the centre of the disc (0..1).
    static inline float shadowStrength = 0.45f;
    // Height of the ground that MeshRenderer::castShadow discs fall on when the object
    // floats above it (the track's road level).
    static inline float shadowGroundY = 0;

    static void Reset() {
        fog = FogSettings{};
        bending = BendSettings{};
        sky = std::make_shared<Sky>();
        shadowStrength = 0.45f;
        shadowGroundY = 0;
    }
    // The offset bending gives a world point seen from a camera at camPos.
    static Vec3 BendOffset(const Vec3& world, const Vec3& camPos) {
        if (!bending.enabled) return Vec3(0);
        float d = world.z - camPos.z;
        float dx = d - bending.biasX > 0 ? d - bending.biasX : 0;
        float dy = d - bending.biasY > 0 ? d - bending.biasY : 0;
        return {bending.bendX * dx * dx * 0.001f, bending.bendY * dy * dy * 0.001f, 0};
    }
};

}  // namespace zarvel::platform
