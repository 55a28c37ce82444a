#pragma once
#include <string>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"
#include "platform/render/DrawList.h"

namespace zarvel::platform {

// Draws a DrawList into a picture in software (nearest-texel sampling, alpha blending,
// clip rectangles), so tests can look at the interface without the renderer.
class SoftRaster {
public:
    static CpuImage Draw(const DrawList& list, int width, int height, Color clear = {0, 0, 0, 1});
    static bool WritePng(const CpuImage& img, const std::string& path);
    // Pixels whose colour differs from the corner pixel, inside a screen rectangle (y up).
    static int CountInk(const CpuImage& img, int x0, int y0, int x1, int y1);
};

}  // namespace zarvel::platform
