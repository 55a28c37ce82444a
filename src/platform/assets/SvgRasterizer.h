#pragma once
#include <string>

#include "platform/data/CpuImage.h"

namespace zarvel::platform {

// Interface art: SVG drawn with librsvg at any size, into straight-alpha RGBA.
// The picture is fitted into width x height keeping its aspect ratio, centred.
class SvgRasterizer {
public:
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxSide = 4096;

    static CpuImagePtr Rasterize(const std::string& path, int width, int height,
                                 std::string* err = nullptr);
    static CpuImagePtr RasterizeData(const std::string& svg, int width, int height,
                                     std::string* err = nullptr);
};

// The short form used by game code.
inline CpuImagePtr SvgRasterize(const std::string& path, int width, int height,
                                std::string* err = nullptr) {
    return SvgRasterizer::Rasterize(path, width, height, err);
}

}  // namespace zarvel::platform
