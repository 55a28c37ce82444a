// The screen recorder in a headless run: the null renderer's pictures, the stop and the
// finished event at the end of a frame.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "../audio/SineTone.h"
#include "RecordingSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/recording/VideoFileReader.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

// Gives each test a fresh engine with a small screen and the headless renderer. Tests move time on
// by calling Engine::Frame with a fixed step, so recorded lengths follow from the number of frames
// and not from how fast the machine is.
class ScreenRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An engine left over from an earlier test would bring its own objects and recorder along.
        Engine::Shutdown();
        Screen::width = 64;
        Screen::height = 48;
        ASSERT_EQ(Renderer::Install(false), "");
    }
    void TearDown() override {
        Engine::Shutdown();
        // The screen size is static and outlives the engine, so the size used here would otherwise
        // leak into later tests.
        Screen::width = 540;
        Screen::height = 960;
    }
    TempDir dir;
};

TEST_F(ScreenRecorderTest, RecordsTheHeadlessPicturesAndReportsWhenDone) {
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    ScreenRecorder& rec = ScreenRecorder::Install();
    EXPECT_EQ(&rec, &ScreenRecorder::Install()) << "one recorder per engine";
    EXPECT_EQ(rec.Ready(), "");
    std::optional<ScreenRecorder::Finished> done;
    // The report comes through this callback during a later Engine::Frame, not from Stop itself.
    rec.onFinished = [&](const ScreenRecorder::Finished& f) { done = f; };

    const std::string path = dir / "headless.mp4";
    ASSERT_EQ(rec.Start(path, false), "");
    EXPECT_TRUE(rec.recording());
    for (int i = 0; i < 60; ++i) {
        // The first 30 frames are red and the rest blue, so the colour changes at about 0.5 s of
        // the video.
        cam->backgroundColor = i < 30 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1};
        Engine::Get().Frame(1.0 / 60);
        // Headless frames take no time; keep them to a pace the encoder follows.
        while (rec.video().queuedFrames() >= 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(rec.Stop());
    EXPECT_FALSE(rec.recording());
    // The first Stop has already ended the recording, even though its file may still be in the
    // making.
    EXPECT_FALSE(rec.Stop());
    // The file is finished beside the game, so frames go on until the callback has run. The sleeps
    // add up to at most about 2.5 s, after which the missing event fails the test instead of
    // hanging it.
    for (int i = 0; i < 500 && !done; ++i) {
        Engine::Get().Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done.has_value()) << "no finished event";
    ASSERT_TRUE(done->ok()) << done->error;
    EXPECT_EQ(done->path, path);
    EXPECT_NEAR(done->duration, 1.0, 0.05);
    // One picture is kept for each thirtieth of a second. 1/60 s lies in thirtieth 0 and 60/60 s
    // opens thirtieth 30, which makes 31. The frames run after Stop add nothing.
    EXPECT_EQ(done->framesWritten, 31);  // frames drawn at 1/60 .. 60/60 s

    VideoInfo info;
    std::string err;
    ASSERT_TRUE(VideoFileReader::Probe(path, &info, &err)) << err;
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_FALSE(info.hasAudio);
    CpuImage first, second;
    // Both moments are 0.3 s away from the colour change, so a frame more or less does not matter.
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(path, 0.2, &first, &err)) << err;
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(path, 0.8, &second, &err)) << err;
    EXPECT_TRUE(NearColor(first, 32, 24, {255, 0, 0}, 30));
    EXPECT_TRUE(NearColor(second, 32, 24, {0, 0, 255}, 30));
}

TEST_F(ScreenRecorderTest, CallsOutOfStateAreRefusedAndTheEndWaitsForTheFile) {
    ScreenRecorder& rec = ScreenRecorder::Install();
    int reported = 0;
    rec.onFinished = [&](const ScreenRecorder::Finished&) { ++reported; };
    EXPECT_FALSE(rec.Pause());
    EXPECT_FALSE(rec.Resume());
    EXPECT_FALSE(rec.Stop());
    ASSERT_EQ(rec.Start(dir / "state.mp4", true), "");
    // A second Start is refused with a message and leaves the running recording as it is; the
    // calls below still act on state.mp4.
    EXPECT_NE(rec.Start(dir / "other.mp4", true), "");
    EXPECT_TRUE(rec.Pause());
    EXPECT_TRUE(rec.paused());
    EXPECT_FALSE(rec.Pause());
    EXPECT_TRUE(rec.Resume());
    EXPECT_FALSE(rec.paused());
    for (int i = 0; i < 10; ++i) Engine::Get().Frame(1.0 / 60);

    // No further frame is needed here: the call waits for the file, returns its report and also
    // runs onFinished, once.
    auto done = rec.StopAndWait();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].ok()) << done[0].error;
    // Same count as in the headless test: 1/60 s lies in thirtieth 0 and 10/60 s opens thirtieth
    // 5, which makes 6.
    EXPECT_EQ(done[0].framesWritten, 6);  // frames drawn at 1/60 .. 10/60 s
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(rec.recording());
    EXPECT_TRUE(rec.StopAndWait().empty());
}

// The game's sound goes into the video in step with its pictures: a tone and a change of
// colour start on the same frame and are found at the same moment of the file, also after
// a pause of the recording.
TEST_F(ScreenRecorderTest, TheGameSoundIsRecordedInStepWithThePicture) {
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = Color{1, 0, 0, 1};
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = AudioClip::FromWav("tone", SineWav(500, 3, 0.5f, 48000));

    ScreenRecorder& rec = ScreenRecorder::Install();
    const std::string path = dir / "sound.mp4";
    ASSERT_EQ(rec.Start(path, true), "");
    // Runs n frames of 1/60 s, holding back while four pictures are queued so that none has to be
    // dropped.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Engine::Get().Frame(1.0 / 60);
            while (rec.video().queuedFrames() >= 4)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    frames(30);  // 0.5 s of red, silent
    // Colour and sound are both changed between the same two frames, so the next frame is the
    // first to carry either. Moving one of them past a frames call would break the comparison
    // below.
    cam->backgroundColor = Color{0, 0, 1, 1};
    source->Play();
    frames(30);  // 0.5 s of blue with the tone
    ASSERT_TRUE(rec.Pause());
    // The game and its tone run on during the pause. Two seconds are played in all, of which 1.5
    // belong in the video.
    frames(30);  // not in the video
    ASSERT_TRUE(rec.Resume());
    frames(30);  // 0.5 s more
    auto done = rec.StopAndWait();
    ASSERT_EQ(done.size(), 1u);
    ASSERT_TRUE(done[0].ok()) << done[0].error;

    DecodedAudio sound;
    std::string err;
    ASSERT_TRUE(DecodeAudio(path, &sound, &err)) << err;
    // The video holds 30 pictures a second, so about 45 of them stand for 1.5 s.
    const double pictures = double(done[0].framesWritten) / 30;
    EXPECT_NEAR(pictures, 1.5, 0.05);
    EXPECT_NEAR(sound.seconds(), pictures, 0.03) << "the sound is as long as the picture";
    // The windows keep 0.05 s away from the change at 0.5 s, where coding may smear the sound. The
    // second one also spans 1.0 s, where the parts before and after the pause meet.
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_LT(sound.Rms(c, 0.05, 0.45), 1e-3) << "silent before the tone";
        EXPECT_GT(sound.Rms(c, 0.55, 1.45), 0.1) << "the tone from the blue frames on";
    }
    CpuImage before, after;
    // One picture on each side of the change, 0.1 s apart, ties the colour to the moment the tone
    // begins.
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(path, 0.45, &before, &err)) << err;
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(path, 0.55, &after, &err)) << err;
    EXPECT_TRUE(NearColor(before, 32, 24, {255, 0, 0}, 30));
    EXPECT_TRUE(NearColor(after, 32, 24, {0, 0, 255}, 30));
}

}  // namespace
}  // namespace zarvel::test
