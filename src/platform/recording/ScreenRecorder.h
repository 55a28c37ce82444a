#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/recording/VideoRecorder.h"

namespace zarvel::platform {

class FrameReadback;

// Records what the window shows. Runs right after the renderer each frame: it starts an
// asynchronous read of the drawn frame when the video wants one (every other frame of a
// 60 Hz game at 30 frames a second) and hands the reads that finished to the encoder, so
// the frame never waits on the GPU or the encoder. Without a GPU (headless runs) it takes
// the null renderer's pictures. With sound, each frame's block of the game's mix goes into
// the video too, so N seconds of video carry the N seconds of sound the player heard.
// Results arrive through onFinished at the end of a frame.
class ScreenRecorder : public EngineSystem {
public:
    using Finished = VideoRecorder::Finished;

    ScreenRecorder();
    ~ScreenRecorder() override;
    // Adds the recorder to the engine once; later calls return the same one.
    static ScreenRecorder& Install();
    static ScreenRecorder* Current();
    int order() const override { return 1100; }  // after the renderer

    // Empty when recording works here: a renderer to read from, and the encoders.
    std::string Ready() const;
    // Records the window at its current size into path (MP4). withAudio: a sound track of
    // the game's mix (none where the sound cannot be mixed for it, see AudioSystem).
    // keepEveryFrame: for runs that are not in real time, every frame is waited for.
    std::string Start(const std::string& path, bool withAudio, int fps = 30,
                      bool keepEveryFrame = false);
    // Sizes left at 0 take the window's.
    std::string Start(VideoRecorder::Options options);
    bool Pause();
    bool Resume();
    // The frames still being read back are added before the file is completed.
    bool Stop();
    // Stops (waiting for the reads in flight) and waits until every stopped recording is
    // written; each is also handed to onFinished. For the end of the game.
    std::vector<Finished> StopAndWait();
    // Waits until the stopped recordings are written (the one running goes on); each is
    // handed to onFinished.
    std::vector<Finished> WaitStopped();
    bool recording() const;
    bool paused() const;
    // Sound for the video, as VideoRecorder::PushAudio. Each frame's mix is pushed here by
    // the recorder itself.
    void PushAudio(std::span<const float> samples);

    // False for runs whose frames do not follow the wall clock (headless): recordings
    // started without saying otherwise then keep every frame.
    bool realTime = true;

    // Called on the main thread once a recording's file is complete or has failed.
    std::function<void(const Finished&)> onFinished;

    // Read-backs skipped because the GPU was still busy with earlier ones.
    long framesSkipped() const;
    VideoRecorder& video() { return video_; }
    const VideoRecorder& video() const { return video_; }

    void BeginFrame() override;  // after the mixer: hands over the frame's sound
    void Render() override;
    void EndFrame() override;

private:
    void Deliver();
    void FinishStop(bool wait);

    VideoRecorder video_;
    std::unique_ptr<FrameReadback> readback_;
    int64_t lastIssued_ = -1;
    bool stopping_ = false;
    bool keepEveryFrame_ = false;
};

}  // namespace zarvel::platform
