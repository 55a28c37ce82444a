#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zarvel::platform {

// Records gameplay into an MP4 file (H.264 picture, AAC sound) on a worker thread. Called
// from the main thread only; nothing here waits for the encoder: when the queue is full
// the oldest waiting frame is dropped and counted. The file is written under a temporary
// name (path + ".part") and renamed when it is complete, with a PNG thumbnail of its
// middle frame (or of the frame MarkThumbnail chose) beside it, so a killed game never leaves half
// a video under the final name.
//
// Times are seconds on one clock (Now(), replaceable for tests and for the engine's
// clock); a frame belongs to the moment it was drawn, so reads that arrive late still
// land in the right place.
class VideoRecorder {
public:
    struct Options {
        std::string path;  // the finished video
        int width = 0;     // odd sizes lose their last column or row
        int height = 0;
        int fps = 30;
        bool withAudio = false;  // a sound track from PushAudio (silence where none came)
        int audioRate = 48000;
        int audioChannels = 2;
        int queueFrames = 8;        // frames waiting for the encoder
        double queueAudio = 4.0;    // seconds of sound waiting for the encoder
        std::string thumbnailPath;  // empty: the video's name with "-thumb.png"
        int encoderThreads = 2;
        // Runs that are not in real time (headless) keep every frame: a full queue makes
        // the game wait for the encoder instead of dropping the oldest frame.
        bool keepEveryFrame = false;
    };

    // The outcome of one recording, delivered once its file is complete (or has failed).
    struct Finished {
        std::string path;            // the video, empty when it failed
        std::string thumbnailPath;   // empty when no thumbnail could be made
        std::string thumbnailError;  // why not
        std::string error;           // empty on success
        double duration = 0;         // seconds
        long framesWritten = 0;
        long framesDropped = 0;  // to a full queue
        bool ok() const { return error.empty(); }
    };

    VideoRecorder();
    // Completes the current recording (waits for its file).
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Empty when this build can record at all.
    static std::string Ready();
    // The thumbnail name for a video: "run.mp4" -> "run-thumb.png".
    static std::string ThumbnailPathFor(const std::string& videoPath);

    // Opens the file and starts the encoder. Empty, or why not (the file is not created).
    std::string Start(const Options& options);
    std::string Start(const std::string& path, int width, int height, int fps, bool withAudio);

    // Whether a frame drawn at `time` would be used: recording, not paused, and a new
    // frame of the video's rate is due. Lets the caller skip reading back the others.
    bool WantsFrame(double time) const;
    // The video frame `time` falls into, or -1 (not recording, before the start, paused).
    int64_t FrameIndexAt(double time) const;
    // Copies an RGBA picture into the queue; rows from the top, stride in bytes (negative
    // for pictures stored bottom-up). False when the frame is not used (not recording,
    // paused at that time, or not due).
    bool PushFrame(const uint8_t* rows, int width, int height, ptrdiff_t stride, double time);
    // Interleaved samples in -1..1 at the rate and channel count of the options (a partial
    // sample frame at the end is left out); ignored unless recording with sound and not
    // paused.
    void PushAudio(std::span<const float> samples);

    // Each returns false when the state does not allow it.
    bool Pause();
    bool Resume();
    // Ends the recording now; the file is completed on the worker and reported by Poll.
    bool Stop();
    // The thumbnail shows the latest recorded frame instead of the middle one; false when
    // not recording.
    bool MarkThumbnail();

    bool recording() const;
    bool paused() const;
    // Seconds of video recorded so far, pauses left out.
    double recordedSeconds() const;
    long framesDropped() const;
    int queuedFrames() const;  // waiting for the encoder

    // Recordings completed since the last call. Also notices a recording whose file
    // failed and ends it.
    std::vector<Finished> Poll();
    // Waits for every stopped recording to be written and returns them.
    std::vector<Finished> Wait();

    // The clock of every call without an explicit time; defaults to a steady clock.
    std::function<double()> clock;
    double Now() const;

private:
    struct Session;
    std::unique_ptr<Session> current_;
    std::vector<std::unique_ptr<Session>> finishing_;
    void EndCurrent();
    void EndIfFailed();
};

}  // namespace zarvel::platform
