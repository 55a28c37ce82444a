/*
 * Checks that asset files can be located, decoded and drawn. Small inline SVGs and deliberately
 * bad input test the rasterizer, and a few fixed names test the path lookup, which answers with an
 * empty string when it finds or allows nothing. The last test joins the two: it reads the
 * generated manifest, resolves the names listed there through AssetPaths, and hands the results to
 * the model, sound, image and SVG loaders. It therefore needs the generated assets in place before
 * it runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/GltfLoader.h"
#include "platform/assets/ImageCodec.h"
#include "platform/assets/SvgRasterizer.h"
#include "platform/audio/AudioClip.h"

using namespace zarvel::platform;

namespace {

TEST(SvgRasterizer, DrawsShapesInStraightAlphaRgba) {
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
        R"(<rect width="5" height="10" fill="#ff0000"/><rect x="5" width="5" height="10" fill="#0000ff" fill-opacity="0.5"/></svg>)";
    std::string err;
    auto img = SvgRasterizer::RasterizeData(svg, 20, 20, &err);
    ASSERT_TRUE(img) << err;
    ASSERT_EQ(img->width, 20);
    // The 10-unit viewBox is drawn at 20 pixels, so a unit is 2 pixels and the rectangles meet at
    // x = 10. Columns 2 and 17 lie well inside one colour each, away from any blended edge.
    const uint8_t* left = img->Pixel(2, 10);
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(left[3], 255);
    const uint8_t* right = img->Pixel(17, 10);
    EXPECT_NEAR(right[2], 255, 2);  // un-premultiplied
    EXPECT_NEAR(right[3], 128, 2);
}

TEST(SvgRasterizer, RefusesBadInputWithAReason) {
    std::string err;
    EXPECT_FALSE(SvgRasterizer::RasterizeData("<svg", 16, 16, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(
        SvgRasterizer::RasterizeData("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 0, 16, &err));
    EXPECT_FALSE(SvgRasterizer::RasterizeData("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 16,
                                              100000, &err));
    EXPECT_FALSE(SvgRasterize("/nonexistent/icon.svg", 16, 16, &err));
}

TEST(AssetPaths, FindsGeneratedAndSourceAssetsAndRefusesEscapes) {
    EXPECT_FALSE(AssetPaths::FindGenerated("manifest.json").empty());
    EXPECT_FALSE(AssetPaths::FindSource("ui/icon_coin.svg").empty());
    EXPECT_TRUE(AssetPaths::Find("../CMakeLists.txt").empty());
    EXPECT_TRUE(AssetPaths::Find("/etc/hostname").empty());
    EXPECT_TRUE(AssetPaths::Find("models/NoSuchThing.glb").empty());
}

// Everything the generator lists loads with the game's own loaders.
TEST(GeneratedAssets, EveryManifestEntryLoads) {
    std::string manifestPath = AssetPaths::FindGenerated("manifest.json");
    ASSERT_FALSE(manifestPath.empty());
    auto manifest = nlohmann::json::parse(std::ifstream(manifestPath));
    std::string err;
    // A minimum count comes first because a loop over an empty list would pass without testing
    // anything. A missing key fails here too, since operator[] on a non-const json inserts null,
    // whose size is 0.
    ASSERT_GE(manifest["models"].size(), 60u);
    for (const auto& m : manifest["models"]) {
        auto model = GltfLoader::Load(AssetPaths::FindGenerated(m["file"]), err);
        ASSERT_TRUE(model) << m["file"] << ": " << err;
        EXPECT_EQ(model->nodes.size(), m["nodes"].get<size_t>());
        EXPECT_FALSE(model->meshes.empty()) << m["file"];
    }
    ASSERT_GE(manifest["sounds"].size(), 24u);
    for (const auto& s : manifest["sounds"]) {
        auto clip = AudioClip::Load(AssetPaths::FindGenerated(s["file"]), &err);
        ASSERT_TRUE(clip) << s["file"] << ": " << err;
        EXPECT_NEAR(clip->length(), s["length"].get<double>(), 1e-3);
        int peak = 0;  // a recipe whose filter ran away renders silence
        // Samples are little-endian byte pairs, and the int16_t cast restores the sign: bytes 0x00
        // 0xe0 give 0xe000, which is -8192 and a peak of 8192.
        for (size_t i = 0; i + 1 < clip->pcm().size(); i += 2)
            peak = std::max(peak, std::abs(int(int16_t(clip->pcm()[i] | clip->pcm()[i + 1] << 8))));
        EXPECT_GT(peak, 8000) << s["file"];
    }
    for (const auto& u : manifest["ui"]) {
        int w = u["width"].get<int>() / 4, h = u["height"].get<int>() / 4;
        // The default "" lets entries without a "kind" fall through to the SVG path.
        if (u.value("kind", "") == "languageIcon") {  // drawn by the generator, not an SVG
            CpuImage badge;
            EXPECT_TRUE(ImageCodec::LoadFile(AssetPaths::FindGenerated(u["file"]), &badge, &err))
                << u["file"] << ": " << err;
            EXPECT_EQ(badge.width, u["width"].get<int>()) << u["file"];
            continue;
        }
        auto img = SvgRasterize(AssetPaths::FindSource(u["source"]), w, h, &err);
        ASSERT_TRUE(img) << u["source"] << ": " << err;
        int opaque = 0;
        // Starts at 3 and steps by 4 to visit just the alpha bytes. A 256x256 entry is drawn at
        // 64x64, so more than 409 pixels must have alpha above 200.
        for (size_t i = 3; i < img->rgba.size(); i += 4) opaque += img->rgba[i] > 200;
        EXPECT_GT(opaque, w * h / 10) << u["source"];  // not blank
    }
}

}  // namespace
