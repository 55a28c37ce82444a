// Reading the window back through pixel buffers and recording it, on a real GL context
// (SDL's offscreen driver on Mesa's software renderer).
#include <chrono>
#include <optional>
#include <thread>

#include "RecordingSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/recording/VideoFileReader.h"
#include "platform/render/FrameReadback.h"
#include "platform/render/GlFixture.h"
#include "platform/render/Renderer.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

// The window shows a background colour with a white cube in its upper half, at rows
// 106..356 and columns 146..394 of the 540 x 960 window.
class ScreenRecorderGlTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cam = MakeCamera({0, 0, -10}, 16);
        cam->targetTexture = nullptr;  // into the window
        MakeCube({0, 3, 0}, 3, {1, 1, 1, 1});
    }
    void Frame(Color background) {
        cam->backgroundColor = background;
        Engine::Get().Frame(1.0 / 60);
        backend->Present();
        // The frames of a test come faster than 60 a second; keep the encoder's pace.
        if (auto* rec = ScreenRecorder::Current())
            while (rec->video().queuedFrames() >= 4)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Camera* cam = nullptr;
    TempDir dir;
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// Reads a frame of the readback into a picture (rows from the top).
CpuImage Copy(const FrameReadback::Frame& f) {
    CpuImage img(f.width, f.height);
    for (int y = 0; y < f.height; ++y)
        std::copy_n(f.rows + ptrdiff_t(y) * f.stride, f.width * 4, img.Pixel(0, y));
    return img;
}

TEST_F(ScreenRecorderGlTest, ReadbackHandsOverTheDrawnFramesUprightAndInOrder) {
    FrameReadback readback(2);
    std::vector<CpuImage> got;
    std::vector<double> times;
    auto sink = [&](const FrameReadback::Frame& f) {
        got.push_back(Copy(f));
        times.push_back(f.time);
    };
    const Color colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        cam->backgroundColor = colours[i];
        Engine::Get().Frame(1.0 / 60);
        EXPECT_EQ(readback.Issue(540, 960, i), i < 2) << "two slots, both in flight at the third";
        backend->Present();
    }
    EXPECT_EQ(readback.skipped(), 1);
    // Collect never waits; give the GPU a bounded while to finish.
    for (int i = 0; i < 100 && got.size() < 2; ++i) {
        Renderer::Current()->Finish();
        readback.Collect(sink);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(readback.inFlight(), 0);
    EXPECT_EQ(times, (std::vector<double>{0, 1}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(got[i].width, 540);
        ASSERT_EQ(got[i].height, 960);
        Rgb8 bg = i == 0 ? Rgb8{255, 0, 0} : Rgb8{0, 255, 0};
        EXPECT_TRUE(NearColor(got[i], 270, 231, {255, 255, 255}, 12)) << "cube at the top";
        EXPECT_TRUE(NearColor(got[i], 270, 750, bg, 12));
        EXPECT_TRUE(NearColor(got[i], 20, 20, bg, 12));
    }
    // A drain hands over what is left, waiting for it.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(readback.Issue(540, 960, 9));
    EXPECT_EQ(readback.Drain(sink), 1);
    EXPECT_EQ(times.back(), 9);
}

TEST_F(ScreenRecorderGlTest, RecordsThreeSecondsOfTheWindow) {
    ScreenRecorder& rec = ScreenRecorder::Install();
    ASSERT_EQ(rec.Ready(), "");
    std::optional<ScreenRecorder::Finished> done;
    rec.onFinished = [&](const ScreenRecorder::Finished& f) { done = f; };
    const std::string path = dir / "window.mp4";
    ASSERT_EQ(rec.Start(path, false), "");
    // Red, green and blue seconds of a 60 Hz game.
    const Color colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 180; ++i) Frame(colours[i / 60]);
    ASSERT_TRUE(rec.Stop());
    for (int i = 0; i < 500 && !done; ++i) {
        Frame(kBlue);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done.has_value()) << "no finished event";
    ASSERT_TRUE(done->ok()) << done->error;
    RecordProperty("skipped_readbacks", int(rec.framesSkipped()));
    RecordProperty("dropped_frames", int(done->framesDropped));
    EXPECT_GE(done->framesWritten, 80);

    VideoInfo info;
    std::string err;
    ASSERT_TRUE(VideoFileReader::Probe(path, &info, &err)) << err;
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.width, 540);
    EXPECT_EQ(info.height, 960);
    EXPECT_NEAR(info.duration, 3.0, 0.1);
    EXPECT_FALSE(info.hasAudio);
    for (auto [at, bg] :
         {std::pair{0.5, Rgb8{255, 0, 0}}, {1.5, Rgb8{0, 255, 0}}, {2.5, Rgb8{0, 0, 255}}}) {
        SCOPED_TRACE(at);
        CpuImage img;
        ASSERT_TRUE(VideoFileReader::DecodeFrameAt(path, at, &img, &err)) << err;
        EXPECT_TRUE(NearColor(img, 270, 231, {255, 255, 255}, 30)) << "cube at the top";
        EXPECT_TRUE(NearColor(img, 270, 750, bg, 30));
        EXPECT_TRUE(NearColor(img, 20, 20, bg, 30));
    }
    CpuImage thumb;
    ASSERT_FALSE(done->thumbnailPath.empty()) << done->thumbnailError;
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(path, 1.5, &thumb, &err)) << err;
}

}  // namespace
}  // namespace zarvel::test
