#include "platform/recording/ScreenRecorder.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/data/CpuImage.h"
#include "platform/render/FrameReadback.h"
#include "platform/render/Renderer.h"

namespace zarvel::platform {

namespace {
// The sink refers to the recorder instead of owning it, so it must not be called after video is
// gone.
FrameReadback::Sink ToVideo(VideoRecorder& video) {
    return [&video](const FrameReadback::Frame& f) {
        video.PushFrame(f.rows, f.width, f.height, f.stride, f.time);
    };
}
}  // namespace

ScreenRecorder::ScreenRecorder() {
    // The frame's own clock: a paused game (time scale 0) still records its menus.
    video_.clock = [] { return Time::unscaledTime; };
}

// Defined here because the header only declares FrameReadback, and unique_ptr needs the complete
// type to delete it.
ScreenRecorder::~ScreenRecorder() = default;

ScreenRecorder& ScreenRecorder::Install() {
    auto& engine = Engine::Get();
    if (auto* r = engine.GetSystem<ScreenRecorder>()) return *r;
    return engine.AddSystem<ScreenRecorder>();
}

ScreenRecorder* ScreenRecorder::Current() {
    return Engine::Get().GetSystem<ScreenRecorder>();
}

std::string ScreenRecorder::Ready() const {
    if (!Renderer::Current()) return "no renderer to record";
    return VideoRecorder::Ready();
}

std::string ScreenRecorder::Start(const std::string& path, bool withAudio, int fps,
                                  bool keepEveryFrame) {
    VideoRecorder::Options o;
    o.path = path;
    o.withAudio = withAudio;
    o.fps = fps;
    o.keepEveryFrame = keepEveryFrame;
    return Start(o);
}

std::string ScreenRecorder::Start(VideoRecorder::Options options) {
    if (auto err = Ready(); !err.empty()) return err;
    // A stop still waiting for its reads is completed first, with blocking, so that the old
    // pictures go into the old video.
    if (stopping_) FinishStop(true);
    if (options.width <= 0) options.width = Screen::width;
    if (options.height <= 0) options.height = Screen::height;
    keepEveryFrame_ = options.keepEveryFrame;
    if (options.withAudio) {
        // The mixer is opened now when nothing has played yet, so the first frame counts.
        const auto& audio = AudioSystem::Ensure();
        // Without a mix the recording goes ahead silently. Rate and channels are the mixer's,
        // whatever the caller had set.
        options.withAudio = audio.mixes();
        options.audioRate = AudioSystem::kMixRate;
        options.audioChannels = AudioSystem::kMixChannels;
    }
    auto err = video_.Start(options);
    // Indexes start again with a new video. If 300 were left over from the previous one, Render
    // would turn down every index up to 300.
    if (err.empty()) lastIssued_ = -1;
    return err;
}

bool ScreenRecorder::Pause() {
    return recording() && video_.Pause();
}

bool ScreenRecorder::Resume() {
    return recording() && video_.Resume();
}

// True means the stop was accepted, not that the file is complete; that news comes through
// onFinished.
bool ScreenRecorder::Stop() {
    if (!recording()) return false;
    // Reads still in flight belong to the video; the file is closed once they are in.
    stopping_ = true;
    FinishStop(false);
    return true;
}

// This also completes an earlier Stop whose reads were still pending. The results come from Wait
// here, not from the Poll in EndFrame, so onFinished is called on the spot.
std::vector<ScreenRecorder::Finished> ScreenRecorder::StopAndWait() {
    if (recording()) stopping_ = true;
    if (stopping_) FinishStop(true);
    auto done = video_.Wait();
    for (const Finished& f : done)
        if (onFinished) onFinished(f);
    return done;
}

std::vector<ScreenRecorder::Finished> ScreenRecorder::WaitStopped() {
    if (stopping_) FinishStop(true);
    auto done = video_.Wait();
    for (const Finished& f : done)
        if (onFinished) onFinished(f);
    return done;
}

// Without wait this may return with stopping_ still set, and Render tries again next frame. The
// video must be stopped after the last delivery, or late pictures would have no recording to join.
void ScreenRecorder::FinishStop(bool wait) {
    if (readback_) {
        if (wait) readback_->Drain(ToVideo(video_));
        if (readback_->inFlight() > 0) return;
    }
    video_.Stop();
    stopping_ = false;
}

// False from the moment a stop is requested, although video_ may still be taking in outstanding
// pictures through Deliver.
bool ScreenRecorder::recording() const {
    return video_.recording() && !stopping_;
}

bool ScreenRecorder::paused() const {
    return recording() && video_.paused();
}

void ScreenRecorder::PushAudio(std::span<const float> samples) {
    if (recording()) video_.PushAudio(samples);
}

void ScreenRecorder::BeginFrame() {
    // The block covers the time since the last frame: a recording started last frame gets
    // the sound from its own first moment on.
    if (!recording()) return;
    if (auto* audio = Engine::Get().GetSystem<AudioSystem>()) PushAudio(audio->mixedBlock());
}

long ScreenRecorder::framesSkipped() const {
    return readback_ ? readback_->skipped() : 0;
}

void ScreenRecorder::Deliver() {
    if (!readback_) return;
    readback_->Collect(ToVideo(video_));
}

void ScreenRecorder::Render() {
    // Delivery comes first so that a pending stop can complete in this same frame if the last read
    // has just arrived.
    Deliver();
    if (stopping_) FinishStop(false);
    if (!recording()) return;
    const double now = video_.Now();
    const int64_t index = video_.FrameIndexAt(now);
    // One picture per index: if three draws give 0, 0 and 1, the second is passed over.
    if (index < 0 || index <= lastIssued_) return;
    Renderer* renderer = Renderer::Current();
    if (!renderer) return;
    if (renderer->gpu()) {
        if (!readback_) readback_ = std::make_unique<FrameReadback>();
        // Every frame is waited for when the run is not in real time.
        if (keepEveryFrame_) readback_->Drain(ToVideo(video_));
        // The index is marked only when the read was accepted, so after a refusal the next draw
        // may try the same index again.
        if (readback_->Issue(Screen::width, Screen::height, now)) lastIssued_ = index;
    } else {
        CpuImage img = renderer->ReadPixels();
        // These pixels are already in memory with rows of width * 4 bytes, so they go straight to
        // the video and leave nothing in flight.
        if (video_.PushFrame(img.rgba.data(), img.width, img.height, ptrdiff_t(img.width) * 4, now))
            lastIssued_ = index;
    }
}

void ScreenRecorder::EndFrame() {
    // Polled even when nothing is being recorded, since a file can be completed some frames after
    // its stop.
    for (const Finished& f : video_.Poll())
        if (onFinished) onFinished(f);
}

}  // namespace zarvel::platform
