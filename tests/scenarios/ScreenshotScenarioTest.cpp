// Screenshots of the real game's loading page, checked pixel by pixel. Set ZARVEL_SHOT_DIR
// to keep the pictures (docs/screenshots.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "platform/assets/ImageCodec.h"
#include "platform/recording/VideoFileReader.h"

namespace {

using zarvel::platform::CpuImage;
using zarvel::platform::ImageCodec;

constexpr int kWidth = 540, kHeight = 960;

// A box of the loading page in screen pixels (x right, y down), from its place on the
// canvas: centre offset and size in reference units (480 x 800, y up), scaled to fit.
struct Box {
    int x0, y0, x1, y1;
};
Box PageBox(float offsetX, float offsetY, float sizeX, float sizeY) {
    const float scale = std::min(kWidth / 480.f, kHeight / 800.f);
    const float cx = kWidth / 2.f + offsetX * scale, cy = kHeight / 2.f - offsetY * scale;
    return {int(cx - sizeX * scale / 2), int(cy - sizeY * scale / 2), int(cx + sizeX * scale / 2),
            int(cy + sizeY * scale / 2)};
}
const Box kTitle = PageBox(0, 150, 440, 140);
const Box kBar = PageBox(0, -230, 368, 30);
const Box kCaption = PageBox(0, -280, 440, 44);

int Distance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Pixels of the box that stand out from the sky. The sky is a vertical gradient, so its
// colour in a row is the one at the left edge, outside every widget.
int Ink(const CpuImage& img, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) n += Distance(img.Pixel(x, y), img.Pixel(2, y)) > 60;
    return n;
}

int WhitePixels(const CpuImage& img, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const uint8_t* p = img.Pixel(x, y);
            n += p[0] >= 240 && p[1] >= 240 && p[2] >= 240;
        }
    return n;
}

size_t DistinctColours(const CpuImage& img) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        colours.insert(uint32_t(img.rgba[i]) << 16 | uint32_t(img.rgba[i + 1]) << 8 |
                       img.rgba[i + 2]);
    return colours.size();
}

struct Shot {
    GameRun run;
    CpuImage image;
};

// The loading page of a first launch (fresh data dir), before the curtain closes at about
// 1 s of game time. Windowed under xvfb-run, stopped by frame count (30 frames, half a
// second at 60 Hz); or headless at its fixed frame time, drawn offscreen with no X server.
// Each test that uses xvfb-run searches for a free display from its own number, so tests
// running side by side never race for the same one.
Shot LoadingShot(const std::string& name, std::vector<std::string> env, bool xvfb,
                 int firstDisplay = 120) {
    TempDir dir;
    const char* keep = std::getenv("ZARVEL_SHOT_DIR");
    const std::string file = (keep && *keep ? std::string(keep) : dir.path()) + "/" + name;
    std::vector<std::string> command;
    if (xvfb)
        command = {
            "xvfb-run", "-a", "-n", std::to_string(firstDisplay), "-s", "-screen 0 540x960x24"};
    command.emplace_back(ZARVEL_BINARY);
    if (xvfb) {
        command.insert(command.end(), {"--frames", "30"});
    } else {
        command.insert(command.end(), {"--headless", "--seconds", "0.8"});
        env.insert(env.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
    }
    command.insert(command.end(), {"--screen", "540x960", "--dump-state", "--screenshot"});
    command.insert(command.end(), {file, "--data-dir", dir.path() + "/data"});
    Shot shot{RunProgram(command, env), {}};
    std::string err;
    EXPECT_EQ(shot.run.status, 0) << name << ": " << shot.run.err;
    EXPECT_TRUE(ImageCodec::LoadFile(file, &shot.image, &err)) << name << ": " << err;
    return shot;
}

TEST(ScreenshotScenario, LoadingPageUnderXvfb) {
    auto shot = LoadingShot("loading-xvfb.png", {"SDL_VIDEODRIVER"}, true);
    const CpuImage& img = shot.image;
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    EXPECT_GT(DistinctColours(img), 300u);      // the sky alone gives hundreds
    EXPECT_GT(WhitePixels(img, kTitle), 3000);  // the white title
    EXPECT_GT(Ink(img, kBar), (kBar.x1 - kBar.x0) * (kBar.y1 - kBar.y0) / 2);  // the bar
    const uint8_t* top = img.Pixel(kWidth / 2, 2);            // sky blue at the top,
    const uint8_t* low = img.Pixel(kWidth / 2, kHeight - 3);  // warm at the bottom
    EXPECT_GT(top[2], top[0] + 60);
    EXPECT_GT(low[0], low[2] + 60);
}

// Headless runs with --screenshot draw the real frame offscreen, never a blank picture.
TEST(ScreenshotScenario, FirstLaunchTakesTheSystemLanguageAndDrawsItsCaption) {
    struct Case {
        const char* lang;
        int index;
        const char* file;
    } cases[] = {
        {"en_US.UTF-8", 0, "loading.png"},
        {"ru_RU.UTF-8", 1, "loading-russian.png"},
        {"ar_SA.UTF-8", 6, "loading-arabic.png"},
        {"ja_JP.UTF-8", 7, "loading-japanese.png"},
        {"ko_KR.UTF-8", 8, "loading-korean.png"},
        {"zh_CN.UTF-8", 9, "loading-chinese.png"},
        {"vi_VN.UTF-8", 10, "loading-vietnamese.png"},
    };
    std::set<uint64_t> captions;  // a hash of each caption's pixels
    for (const auto& c : cases) {
        auto shot = LoadingShot(
            c.file,
            {"SDL_VIDEODRIVER", "LANGUAGE", "LC_ALL", "LC_MESSAGES", std::string("LANG=") + c.lang},
            false);
        const CpuImage& img = shot.image;
        ASSERT_EQ(img.width, kWidth) << c.lang;
        ASSERT_EQ(img.height, kHeight) << c.lang;
        EXPECT_GT(Ink(img, kCaption), 500) << c.lang;
        auto state = shot.run.State();
        EXPECT_EQ(state["Modules"]["indexLanguage"], c.index) << c.lang;
        EXPECT_EQ(state["textStats"]["notdef"], 0) << c.lang;
        uint64_t hash = 0xcbf29ce484222325ull;
        for (int y = kCaption.y0; y < kCaption.y1; ++y)
            for (const uint8_t* p = img.Pixel(kCaption.x0, y); p != img.Pixel(kCaption.x1, y); ++p)
                hash = (hash ^ *p) * 0x100000001b3ull;
        EXPECT_TRUE(captions.insert(hash).second) << c.lang << ": the caption of another language";
    }
}

// Ten seconds of a headless run recorded from the command line: a real H.264 file of the
// window's size whose middle frame shows the game.
TEST(ScreenshotScenario, RecordWritesTheRunAsAVideo) {
    TempDir dir;
    const std::string file = dir.path() + "/run.mp4";
    auto run = RunGame({"--headless", "--seconds", "10", "--screen", "540x960", "--record", file,
                        "--data-dir", dir.path() + "/data"},
                       {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.status, 0) << run.err;
    zarvel::platform::VideoInfo info;
    std::string err;
    ASSERT_TRUE(zarvel::platform::VideoFileReader::Probe(file, &info, &err)) << err;
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(info.height, kHeight);
    EXPECT_NEAR(info.duration, 10, 0.5);
    CpuImage middle;
    ASSERT_TRUE(zarvel::platform::VideoFileReader::DecodeFrameAt(file, 5, &middle, &err)) << err;
    EXPECT_GT(DistinctColours(middle), 300u);
}

// The record button on the run display: start, pause, go on; the pause dialog's share
// button then finishes the video and opens the sharing window with it.
TEST(ScreenshotScenario, ARecordedRunIsSharedFromThePause) {
    TempDir dir;
    auto input = dir.File("input.txt",
                          "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
                          "8.0 click /Canvas/ContainUIPlay/ButtonRecord\n"
                          "9.0 click /Canvas/ContainUIPlay/ButtonRecord\n"
                          "9.5 click /Canvas/ContainUIPlay/ButtonRecord\n"
                          "11.0 click /Canvas/ContainUIPlay/ButtonPause\n"
                          "11.5 click /Canvas/MesPauseGame/Panel/ButtonShareVideo\n");
    auto run = RunGame(
        {"--headless", "--seconds", "12", "--input", input, "--screenshot",
         dir.path() + "/shot.png", "--data-dir", dir.path() + "/data", "--dump-state"},
        {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "HOME=" + dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto rec = run.State()["recording"];
    EXPECT_EQ(rec["enabled"], true);
    EXPECT_EQ(rec["statusRecord"], 0);
    EXPECT_EQ(rec["recording"], false);
    EXPECT_EQ(rec["shareWindow"], true);
    const std::string video = rec["lastVideo"];
    EXPECT_EQ(video.rfind(dir.path() + "/Videos/zarvel/", 0), 0u) << video;
    zarvel::platform::VideoInfo info;
    std::string err;
    ASSERT_TRUE(zarvel::platform::VideoFileReader::Probe(video, &info, &err)) << err;
    // 1 s recorded, half a second paused, then 1.5 s more: about 2.5 s of video.
    EXPECT_NEAR(info.duration, 2.5, 0.5);
}

}  // namespace
