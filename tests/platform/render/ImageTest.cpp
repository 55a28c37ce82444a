#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/assets/ImageCodec.h"

namespace zarvel::platform {
namespace {

// Red grows with x and green with y, so swapped or flipped axes change the picture, and alpha
// alternates between 128 and 255 so that lost alpha shows too. The max with 1 avoids dividing by
// zero when a side is one pixel long.
CpuImage Gradient(int w, int h) {
    CpuImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.Pixel(x, y);
            p[0] = uint8_t(x * 255 / std::max(1, w - 1));
            p[1] = uint8_t(y * 255 / std::max(1, h - 1));
            p[2] = 90;
            p[3] = uint8_t((x + y) % 2 ? 255 : 128);
        }
    return img;
}

// CRC-32 as PNG chunks use it, one bit at a time. The term 0u - (c & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc(const uint8_t* data, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Writes the high byte first, as PNG stores its numbers: 100000 becomes 00 01 86 a0. The vector
// must already reach at + 4 bytes.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A failed encode marks the test as failed but does not stop it, so the caller goes on with
// whatever out holds.
std::vector<uint8_t> Png(const CpuImage& img) {
    std::vector<uint8_t> out;
    std::string err;
    EXPECT_TRUE(ImageCodec::EncodePng(img, &out, &err)) << err;
    return out;
}

std::vector<uint8_t> Jpeg(const CpuImage& img, int quality = 90) {
    std::vector<uint8_t> out;
    std::string err;
    EXPECT_TRUE(ImageCodec::EncodeJpeg(img, quality, &out, &err)) << err;
    return out;
}

TEST(ImageTest, PngRoundTripKeepsEveryPixel) {
    CpuImage img = Gradient(37, 21);
    auto bytes = Png(img);
    CpuImage back;
    std::string err;
    ASSERT_TRUE(ImageCodec::Decode(bytes, &back, &err)) << err;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 21);
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_GT(back.version, 0u);  // renderers upload it again
}

TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
    CpuImage img = Gradient(60, 80);
    auto bytes = Jpeg(img, 90);
    CpuImage back;
    std::string err;
    ASSERT_TRUE(ImageCodec::Decode(bytes, &back, &err)) << err;
    ASSERT_EQ(back.width, 60);
    ASSERT_EQ(back.height, 80);
    int worst = 0;
    // Colour may drift because JPEG is lossy, so the largest channel error is kept and checked
    // once at the end. Alpha must be exactly 255 even where the source had 128, since JPEG carries
    // none.
    for (size_t i = 0; i < back.rgba.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(back.rgba[i + c]) - int(img.rgba[i + c])));
        EXPECT_EQ(back.rgba[i + 3], 255);
    }
    EXPECT_LT(worst, 24);
    // A race frame stays small at the quality the stream uses.
    EXPECT_LT(Jpeg(img, 75).size(), 4000u);
}

TEST(ImageTest, FilesAreWrittenWholeAndReadBack) {
    auto path = std::filesystem::temp_directory_path() / "zarvel-image-test.png";
    CpuImage img = Gradient(8, 8);
    std::string err;
    ASSERT_TRUE(ImageCodec::SavePng(path.string(), img, &err)) << err;
    // A leftover temporary file next to the target would mean the save did not finish its work.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    CpuImage back;
    ASSERT_TRUE(ImageCodec::LoadFile(path.string(), &back, &err)) << err;
    EXPECT_EQ(back.rgba, img.rgba);
    std::filesystem::remove(path);
    // The file is gone by now, so the load must fail and its message must name the file.
    EXPECT_FALSE(ImageCodec::LoadFile(path.string(), &back, &err));
    EXPECT_NE(err.find("zarvel-image-test.png"), std::string::npos);
}

// Interface pictures keep only their size; the pixels come from the file when asked for.
TEST(ImageTest, PngOnDemandReadsTheSizeAndDecodesWhenAsked) {
    auto dir = std::filesystem::temp_directory_path() / "zarvel-image-on-demand";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "picture.png").string();
    CpuImage img = Gradient(23, 11);
    std::string err;
    ASSERT_TRUE(ImageCodec::SavePng(path, img, &err)) << err;
    CpuImage lazy;
    ASSERT_TRUE(ImageCodec::LoadPngOnDemand(path, &lazy, &err)) << err;
    EXPECT_EQ(lazy.width, 23);
    EXPECT_EQ(lazy.height, 11);
    EXPECT_TRUE(lazy.rgba.empty());
    std::vector<uint8_t> scratch;
    const uint8_t* px = lazy.Pixels(scratch);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(px, px + lazy.ByteSize()), img.rgba);
    EXPECT_TRUE(lazy.rgba.empty()) << "made into the scratch, not kept";

    // A file that changed size or went away gives no pixels rather than wrong ones.
    ASSERT_TRUE(ImageCodec::SavePng(path, Gradient(5, 5), &err)) << err;
    scratch.clear();
    EXPECT_EQ(lazy.Pixels(scratch), nullptr);
    std::filesystem::remove(path);
    EXPECT_EQ(lazy.Pixels(scratch), nullptr);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageLimits limits;
    };
    auto png = Png(Gradient(40, 30));
    ImageLimits narrow;
    narrow.maxWidth = 39;
    ImageLimits few;
    few.maxPixels = 40 * 30 - 1;
    auto noHeader = png;
    std::memcpy(&noHeader[12], "IDAT", 4);
    auto empty = png;
    Put32(empty, 16, 0);
    const Case cases[] = {
        {"missing", {}, {}},
        {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0},
         {}},
        {"truncated", std::vector<uint8_t>(png.begin(), png.begin() + 20), {}},
        {"no IHDR first", noHeader, {}},
        {"no pixels", empty, {}},
        {"too wide", png, narrow},
        {"too many pixels", png, few},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / "case.png").string();
        std::filesystem::remove(file);
        if (!c.bytes.empty() || std::string(c.name) != "missing") {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        CpuImage out;
        out.width = 7;
        err.clear();
        EXPECT_FALSE(ImageCodec::LoadPngOnDemand(file, &out, &err, c.limits));
        EXPECT_FALSE(err.empty());
        EXPECT_FALSE(out.pixelsOnDemand);
        EXPECT_EQ(out.width, 7) << "left untouched";
    }
    std::filesystem::remove_all(dir);
}

TEST(ImageTest, EncodersRefuseEmptyOrInconsistentPictures) {
    std::vector<uint8_t> out;
    std::string err;
    CpuImage empty;
    EXPECT_FALSE(ImageCodec::EncodePng(empty, &out, &err));
    EXPECT_FALSE(ImageCodec::EncodeJpeg(empty, 80, &out, &err));
    CpuImage lying(4, 4);
    // A 4 x 4 picture needs 64 bytes, so the size and the pixel data now disagree.
    lying.rgba.resize(10);
    EXPECT_FALSE(ImageCodec::EncodePng(lying, &out, &err));
    // The picture is good here, which leaves quality 0 as the reason to refuse.
    EXPECT_FALSE(ImageCodec::EncodeJpeg(Gradient(4, 4), 0, &out, &err));
    EXPECT_FALSE(err.empty());
}

// Every malformed or oversized input is refused with a reason, leaves the output alone and
// never crashes.
TEST(ImageTest, DecodersRejectMalformedAndOversizedInput) {
    const auto png = Png(Gradient(16, 16));
    const auto jpeg = Jpeg(Gradient(16, 16));

    // A PNG whose header claims 100000 x 100000 pixels, with a valid checksum.
    auto hugePng = png;
    // The 8 byte signature and the 4 byte chunk length put the header's type at 12, its width at
    // 16, its height at 20 and its checksum at 29.
    Put32(hugePng, 16, 100000);
    Put32(hugePng, 20, 100000);
    // The checksum covers the 4 type bytes and 13 data bytes. With it renewed, the decoder has to
    // refuse the size itself and not a bad checksum.
    Put32(hugePng, 29, Crc(&hugePng[12], 17));
    // A JPEG whose frame header claims 60000 x 60000.
    auto hugeJpeg = jpeg;
    // Finds the baseline (c0) or progressive (c2) frame header. After the marker come two length
    // bytes and one precision byte, so height is at i + 5 and width at i + 7, and ea 60 is 60000.
    for (size_t i = 2; i + 9 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xff && (hugeJpeg[i + 1] == 0xc0 || hugeJpeg[i + 1] == 0xc2)) {
            hugeJpeg[i + 5] = 0xea;
            hugeJpeg[i + 6] = 0x60;
            hugeJpeg[i + 7] = 0xea;
            hugeJpeg[i + 8] = 0x60;
            break;
        }
    // Image data damaged after the header (checksum no longer matches).
    auto damagedPng = png;
    // Starting at 60 leaves the signature and the header chunk, which end at byte 33, intact.
    for (size_t i = 60; i < damagedPng.size() - 20; ++i) damagedPng[i] ^= 0x5a;
    auto garbageJpeg = jpeg;
    // The first four bytes stay, so the data still begins like a JPEG.
    for (size_t i = 4; i < garbageJpeg.size(); ++i) garbageJpeg[i] = uint8_t(i * 37);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ImageLimits limits;
    };
    ImageLimits tiny;
    tiny.maxWidth = tiny.maxHeight = 8;
    ImageLimits fewBytes;
    fewBytes.maxBytes = 64;
    const Case cases[] = {
        {"empty", {}, {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, {}},
        {"PNG signature only", {png.begin(), png.begin() + 8}, {}},
        {"PNG cut in its header", {png.begin(), png.begin() + 20}, {}},
        {"PNG cut in its data", {png.begin(), png.begin() + long(png.size() / 2)}, {}},
        {"PNG with damaged data", damagedPng, {}},
        {"PNG too wide and tall", hugePng, {}},
        {"PNG over the caller's size cap", png, tiny},
        {"PNG over the byte cap", png, fewBytes},
        {"JPEG marker only", {0xff, 0xd8, 0xff}, {}},
        {"JPEG cut in its header", {jpeg.begin(), jpeg.begin() + 40}, {}},
        {"JPEG too wide and tall", hugeJpeg, {}},
        {"JPEG over the caller's size cap", jpeg, tiny},
        {"JPEG full of garbage", garbageJpeg, {}},
    };
    for (const auto& c : cases) {
        // A recognisable picture goes in, so that a decoder which resizes or writes its output
        // before failing is caught.
        CpuImage out(2, 2);
        out.rgba[0] = 77;
        std::string err;
        EXPECT_FALSE(ImageCodec::Decode(c.bytes, &out, &err, c.limits)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
        EXPECT_EQ(out.width, 2) << c.what;
        EXPECT_EQ(out.rgba[0], 77) << c.what;
    }
    // The same bytes within limits do decode: the cases above fail for their reason.
    CpuImage ok;
    EXPECT_TRUE(ImageCodec::Decode(png, &ok, nullptr));
    EXPECT_TRUE(ImageCodec::Decode(jpeg, &ok, nullptr));
}

// Damaged copies of good files: each either decodes to a consistent picture within the
// limits (a damaged size field gives another size) or is refused with a reason; none may
// crash or read out of bounds.
TEST(ImageTest, DamagedFilesDecodeOrFailCleanly) {
    const auto sources = {Png(Gradient(24, 16)), Jpeg(Gradient(24, 16))};
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    uint32_t seed = 1234567;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int refused = 0;
    for (const auto& good : sources) {
        for (int round = 0; round < 300; ++round) {
            auto bytes = good;
            int flips = 1 + int(next() % 8);
            // The xor value lies in 1 to 255, so a flip changes its byte, though a later flip may
            // hit the same byte again.
            for (int f = 0; f < flips; ++f)
                bytes[next() % bytes.size()] ^= uint8_t(1 + next() % 255);
            // About one round in four also cuts the file, possibly down to nothing.
            if (next() % 4 == 0) bytes.resize(next() % bytes.size());
            CpuImage out;
            std::string err;
            if (ImageCodec::Decode(bytes, &out, &err)) {
                ImageLimits limits;
                EXPECT_GT(out.width, 0);
                EXPECT_LE(out.width, limits.maxWidth);
                EXPECT_GT(out.height, 0);
                EXPECT_LE(out.height, limits.maxHeight);
                EXPECT_EQ(out.rgba.size(), size_t(out.width) * size_t(out.height) * 4);
            } else {
                EXPECT_FALSE(err.empty());
                ++refused;
            }
        }
    }
    // There are 600 rounds in all. This bound keeps the test from passing with a decoder that
    // accepts nearly everything.
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace zarvel::platform
