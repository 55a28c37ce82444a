#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarvel::platform {

// An RGBA8 picture in memory, rows from the top. Textures, sprites, glyph atlases and
// decoded files all start as one; the renderer uploads it again whenever version moves.
// A coverage picture (channels 1) holds only the alpha of white pixels, a quarter of the
// bytes: the glyph atlas's pages.
struct CpuImage {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<uint8_t> rgba;  // width * height * channels bytes
    uint64_t version = 0;
    // A picture whose pixels are not kept here: rgba stays empty and this makes them again
    // (decodes the file) whenever the renderer uploads the picture, so that the pixels live
    // only where they are drawn from. False when they cannot be made.
    std::function<bool(std::vector<uint8_t>& rgba)> pixelsOnDemand;

    CpuImage() = default;
    CpuImage(int w, int h, int ch = 4)
        : width(w), height(h), channels(ch), rgba(size_t(w) * size_t(h) * size_t(ch), 0) {}
    size_t ByteSize() const { return size_t(width) * size_t(height) * size_t(channels); }
    // The pixels here, or made on demand into scratch; null when there are none.
    const uint8_t* Pixels(std::vector<uint8_t>& scratch) const {
        if (rgba.size() >= ByteSize()) return rgba.data();
        if (pixelsOnDemand && pixelsOnDemand(scratch) && scratch.size() >= ByteSize())
            return scratch.data();
        return nullptr;
    }
    uint8_t* Pixel(int x, int y) {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
    }
    const uint8_t* Pixel(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
    }
};
using CpuImagePtr = std::shared_ptr<CpuImage>;

}  // namespace zarvel::platform
