// The race's pure parts: the member name list, the win milestones and the decoding of
// the other racer's frames.
#include <gtest/gtest.h>

#include "online/NameList.h"
#include "online/RunEffectViewEnemy.h"
#include "online/SendViewEnemyNew.h"
#include "platform/assets/ImageCodec.h"

namespace {

using namespace zarvel;
using platform::CpuImage;
using platform::ImageCodec;

TEST(RaceNameList, RoundTripKeepsEmptyPiecesAndSplitsOnSemicolons) {
    EXPECT_EQ(NameList::Export({"Play12", "Play873"}), "Play12;Play873");
    EXPECT_EQ(NameList::Export({}), "");
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"Play12;Play873", {"Play12", "Play873"}},
        {"Play12", {"Play12"}},
        {"", {""}},
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a", ""}},
        // Names are not escaped: one holding ";" comes back as two.
        {NameList::Export({"x;y", "z"}), {"x", "y", "z"}},
    };
    for (const auto& c : cases) EXPECT_EQ(NameList::Import(c.text), c.names) << c.text;
}

TEST(RaceMilestones, TablePaysSkippedMilestonesWithTheNext) {
    struct Case {
        int totalWin, bonusBefore, coins;
        std::string title;
        int bonusAfter;
    } cases[] = {
        {1, 0, 0, "", 0},        {2, 0, 0, "", 0},        {3, 0, 1000, "3", 1},
        {9, 0, 1000, "3", 1},    {5, 1, 0, "", 1},        {10, 0, 6000, "10", 2},
        {10, 1, 5000, "10", 2},  {11, 2, 0, "", 2},       {29, 2, 0, "", 2},
        {30, 0, 16000, "30", 3}, {30, 1, 15000, "30", 3}, {30, 2, 10000, "30", 3},
        {100, 3, 0, "", 3},
    };
    for (const auto& c : cases) {
        auto m = RunEffectViewEnemy::MilestoneFor(c.totalWin, c.bonusBefore);
        EXPECT_EQ(m.coins, c.coins) << c.totalWin << "/" << c.bonusBefore;
        EXPECT_EQ(m.title, c.title) << c.totalWin << "/" << c.bonusBefore;
        EXPECT_EQ(m.bonusWin, c.bonusAfter) << c.totalWin << "/" << c.bonusBefore;
    }
}

std::vector<uint8_t> Jpeg(int w, int h) {
    CpuImage image(w, h);
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(i * 7);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ImageCodec::EncodeJpeg(image, SendViewEnemyNew::kQuality, &bytes, nullptr));
    return bytes;
}

TEST(RaceFrames, BadFramesAreRefusedWithoutHarm) {
    auto good = Jpeg(60, 80);
    auto truncated = std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2));
    auto garbage = std::vector<uint8_t>(600, 0xAB);
    auto header = std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    std::vector<uint8_t> png;
    ASSERT_TRUE(ImageCodec::EncodePng(CpuImage(60, 80), &png, nullptr));
    auto padded = good;
    padded.resize(SendViewEnemyNew::kMaxFrameBytes + 1, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"a 60x80 frame", good, true},
        {"empty", {}, false},
        {"garbage", garbage, false},
        {"a JPEG header only", header, false},
        // The decoder fills a cut-off picture in grey: shown, at the frame size.
        {"half a frame", truncated, true},
        {"a PNG", png, false},
        {"too wide", Jpeg(61, 80), false},
        {"too tall", Jpeg(60, 81), false},
        {"huge", Jpeg(2000, 2000), false},
        {"over the byte cap", padded, false},
    };
    for (const auto& c : cases) {
        CpuImage out;
        EXPECT_EQ(SendViewEnemyNew::DecodeFrame(c.bytes, 60, 80, &out), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out.width, 60);
            EXPECT_EQ(out.height, 80);
        }
    }
}

}  // namespace
