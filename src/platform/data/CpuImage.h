#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace zarvel::platform {

// An RGBA8 picture in memory, rows from the top. Textures, sprites, glyph atlases and
// decoded files all start as one; the renderer uploads it again whenever version moves.
struct CpuImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    uint64_t version = 0;

    CpuImage() = default;
    CpuImage(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* Pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* Pixel(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};
using CpuImagePtr = std::shared_ptr<CpuImage>;

}  // namespace zarvel::platform
