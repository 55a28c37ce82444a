#pragma once
#include <string>

#include "platform/data/CpuImage.h"

namespace zarvel::assetgen {

// Writes RGBA pictures as PNG with libpng (the generator's own output only).
bool WritePng(const platform::CpuImage& image, const std::string& path, std::string& err);

}  // namespace zarvel::assetgen
