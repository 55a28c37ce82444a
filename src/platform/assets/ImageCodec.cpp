#include "platform/assets/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace zarvel::platform {
namespace {

// Returns false so that callers can report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The encoders read width x height x 4 bytes through a bare pointer, so the buffer must match
// exactly: a 2x3 picture needs 24 bytes.
bool ValidImage(const CpuImage& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0)
        return Fail(error, "picture has no pixels (" + std::to_string(image.width) + "x" +
                               std::to_string(image.height) + ")");
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return Fail(error, "picture buffer does not match its size");
    return true;
}

bool CheckSize(long w, long h, const ImageCodec::Limits& limits, std::string* error) {
    if (w <= 0 || h <= 0) return Fail(error, "picture has no pixels");
    // Each side is bounded before the product is formed. With the default limits 8192x2048 just
    // fits at 16777216 pixels, while 8192x8192 passes the side limits but fails on the pixel
    // count.
    if (w > limits.maxWidth || h > limits.maxHeight || size_t(w) * size_t(h) > limits.maxPixels)
        return Fail(error,
                    "picture too large (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

// Lets every return path after a successful init release the TurboJPEG handle.
struct TjDeleter {
    void operator()(void* h) const {
        if (h) tjDestroy(h);
    }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

}  // namespace

ImageCodec::Format ImageCodec::Sniff(std::span<const uint8_t> b) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0) return Format::Png;
    if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return Format::Jpeg;
    return Format::Unknown;
}

bool ImageCodec::DecodePng(std::span<const uint8_t> bytes, CpuImage* out, std::string* error,
                           const Limits& limits) {
    if (bytes.size() > limits.maxBytes) return Fail(error, "PNG data too large");
    if (Sniff(bytes) != Format::Png) return Fail(error, "not a PNG picture");
    // The simplified libpng interface reports errors through its own jump buffer, so no
    // longjmp crosses our frames.
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
        return Fail(error, std::string("malformed PNG: ") + img.message);
    // The header is parsed but no pixels are decoded yet; img already holds libpng's read state,
    // so leaving here must free it.
    if (!CheckSize(long(img.width), long(img.height), limits, error)) {
        png_image_free(&img);
        return false;
    }
    // Set between the two read calls, this makes libpng convert palette, grey or 16-bit pictures
    // to 8-bit RGBA, the layout the result buffer is sized for.
    img.format = PNG_FORMAT_RGBA;
    CpuImage result(int(img.width), int(img.height));
    if (!png_image_finish_read(&img, nullptr, result.rgba.data(), 0, nullptr)) {
        // The message lives inside img, so it is copied before the free.
        std::string msg = img.message;
        png_image_free(&img);
        return Fail(error, "malformed PNG: " + msg);
    }
    png_image_free(&img);
    // Counts on from the picture being replaced, so decoding again into the same object changes
    // its version.
    result.version = out->version + 1;
    *out = std::move(result);
    return true;
}

bool ImageCodec::DecodeJpeg(std::span<const uint8_t> bytes, CpuImage* out, std::string* error,
                            const Limits& limits) {
    if (bytes.size() > limits.maxBytes) return Fail(error, "JPEG data too large");
    if (Sniff(bytes) != Format::Jpeg) return Fail(error, "not a JPEG picture");
    TjHandle tj(tjInitDecompress());
    if (!tj) return Fail(error, "cannot start the JPEG decoder");
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    // The TurboJPEG calls here may take a non-const pointer, hence the cast.
    auto* data = const_cast<unsigned char*>(bytes.data());
    if (tjDecompressHeader3(tj.get(), data, static_cast<unsigned long>(bytes.size()), &w, &h,
                            &subsamp, &colorspace) != 0)
        return Fail(error, std::string("malformed JPEG: ") + tjGetErrorStr2(tj.get()));
    if (!CheckSize(w, h, limits, error)) return false;
    CpuImage result(w, h);
    // A pitch of 0 means rows of w * 4 bytes with no padding, which matches result.rgba.
    if (tjDecompress2(tj.get(), data, static_cast<unsigned long>(bytes.size()), result.rgba.data(),
                      w, 0, h, TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0) {
        // A warning (a truncated but readable file) still gives a picture; errors do not.
        if (tjGetErrorCode(tj.get()) != TJERR_WARNING)
            return Fail(error, std::string("malformed JPEG: ") + tjGetErrorStr2(tj.get()));
    }
    result.version = out->version + 1;
    *out = std::move(result);
    return true;
}

bool ImageCodec::Decode(std::span<const uint8_t> bytes, CpuImage* out, std::string* error,
                        const Limits& limits) {
    switch (Sniff(bytes)) {
        case Format::Png:
            return DecodePng(bytes, out, error, limits);
        case Format::Jpeg:
            return DecodeJpeg(bytes, out, error, limits);
        default:
            return Fail(error, "unknown picture format (neither PNG nor JPEG)");
    }
}

bool ImageCodec::EncodePng(const CpuImage& image, std::vector<uint8_t>* out, std::string* error) {
    if (!ValidImage(image, error)) return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(image.width);
    img.height = png_uint_32(image.height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This first call has no output buffer and only stores the needed byte count in size. The
    // second call writes the data and updates size to the bytes actually used, to which the buffer
    // is then trimmed.
    if (!png_image_write_get_memory_size(img, size, 0, image.rgba.data(), 0, nullptr))
        return Fail(error, std::string("PNG encoding failed: ") + img.message);
    std::vector<uint8_t> buffer(size);
    if (!png_image_write_to_memory(&img, buffer.data(), &size, 0, image.rgba.data(), 0, nullptr))
        return Fail(error, std::string("PNG encoding failed: ") + img.message);
    buffer.resize(size);
    *out = std::move(buffer);
    return true;
}

bool ImageCodec::EncodeJpeg(const CpuImage& image, int quality, std::vector<uint8_t>* out,
                            std::string* error) {
    if (!ValidImage(image, error)) return false;
    if (quality < 1 || quality > 100) return Fail(error, "JPEG quality must be 1..100");
    TjHandle tj(tjInitCompress());
    if (!tj) return Fail(error, "cannot start the JPEG encoder");
    // Starting from null and 0 makes TurboJPEG allocate the output itself. It must go back through
    // tjFree, on failure as well, since a buffer may already have been allocated.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.get(), image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &jpeg,
                    &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT) != 0) {
        std::string msg = tjGetErrorStr2(tj.get());
        tjFree(jpeg);
        return Fail(error, "JPEG encoding failed: " + msg);
    }
    out->assign(jpeg, jpeg + size);
    tjFree(jpeg);
    return true;
}

bool ImageCodec::LoadFile(const std::string& path, CpuImage* out, std::string* error,
                          const Limits& limits) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(error, path + ": " + ec.message());
    // Checked before the allocation below. An empty file gets through, but Decode then rejects it
    // as an unknown format.
    if (size > limits.maxBytes) return Fail(error, path + ": file too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path + ": cannot open");
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return Fail(error, path + ": read failed");
    // Decode reports into a local string so that the path can be put in front of its reason.
    std::string why;
    if (!Decode(bytes, out, &why, limits)) return Fail(error, path + ": " + why);
    return true;
}

bool ImageCodec::LoadPngOnDemand(const std::string& path, CpuImage* out, std::string* error,
                                 const Limits& limits) {
    // Signature, then the first chunk, which must be IHDR: length, type, width, height.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path + ": cannot open");
    uint8_t head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return Fail(error, path + ": too short for a PNG picture");
    if (Sniff(std::span<const uint8_t>(head, 8)) != Format::Png)
        return Fail(error, path + ": not a PNG picture");
    if (std::memcmp(head + 12, "IHDR", 4) != 0) return Fail(error, path + ": PNG without IHDR");
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
               (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w > uint32_t(limits.maxWidth) || h > uint32_t(limits.maxHeight))
        return Fail(error, path + ": picture too large");
    std::string why;
    if (!CheckSize(long(w), long(h), limits, &why)) return Fail(error, path + ": " + why);
    out->width = int(w);
    out->height = int(h);
    out->channels = 4;
    out->rgba.clear();
    out->pixelsOnDemand = [path, limits, w, h](std::vector<uint8_t>& rgba) {
        CpuImage full;
        if (!LoadFile(path, &full, nullptr, limits) || full.width != int(w) ||
            full.height != int(h))
            return false;
        rgba = std::move(full.rgba);
        return true;
    };
    return true;
}

bool ImageCodec::SavePng(const std::string& path, const CpuImage& image, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!EncodePng(image, &bytes, error)) return false;
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return Fail(error, tmp + ": cannot create");
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Pushes buffered bytes out now, so a full disk shows up in the stream state before the
        // rename can replace a good file.
        f.flush();
        if (!f) {
            f.close();
            std::remove(tmp.c_str());
            return Fail(error, tmp + ": write failed");
        }
    }
    // The block above has closed the stream by now; some platforms refuse to rename an open file.
    // If the rename fails, the temporary file is removed and any old target stays.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return Fail(error, path + ": " + ec.message());
    }
    return true;
}

}  // namespace zarvel::platform
