#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/data/CpuImage.h"

namespace zarvel::platform {

// Largest picture a decoder accepts.
struct ImageLimits {
    int maxWidth = 8192;
    int maxHeight = 8192;
    size_t maxPixels = size_t(4096) * 4096;
    size_t maxBytes = size_t(64) << 20;  // encoded input
};

// PNG and JPEG pictures to and from CpuImage (RGBA8, rows from the top). Pictures come from
// files, other players and web replies, so every decoder checks the size before it
// allocates and reports malformed data as an error.
class ImageCodec {
public:
    using Limits = ImageLimits;
    enum class Format { Unknown, Png, Jpeg };

    static Format Sniff(std::span<const uint8_t> bytes);

    // Each returns false and fills *error (when given) on failure; *out is left untouched.
    static bool DecodePng(std::span<const uint8_t> bytes, CpuImage* out, std::string* error,
                          const Limits& limits = {});
    static bool DecodeJpeg(std::span<const uint8_t> bytes, CpuImage* out, std::string* error,
                           const Limits& limits = {});
    // PNG or JPEG by its signature.
    static bool Decode(std::span<const uint8_t> bytes, CpuImage* out, std::string* error,
                       const Limits& limits = {});

    static bool EncodePng(const CpuImage& image, std::vector<uint8_t>* out, std::string* error);
    // Alpha is dropped; quality 1..100.
    static bool EncodeJpeg(const CpuImage& image, int quality, std::vector<uint8_t>* out,
                           std::string* error);

    static bool LoadFile(const std::string& path, CpuImage* out, std::string* error,
                         const Limits& limits = {});
    // A PNG file's size only, read from its header; the pixels are decoded from the file
    // each time they are asked for (CpuImage::pixelsOnDemand). For pictures that only the
    // renderer reads.
    static bool LoadPngOnDemand(const std::string& path, CpuImage* out, std::string* error,
                                const Limits& limits = {});
    // Written to a temporary file beside the target and renamed, so a reader never sees
    // half a picture.
    static bool SavePng(const std::string& path, const CpuImage& image, std::string* error);
};

}  // namespace zarvel::platform
