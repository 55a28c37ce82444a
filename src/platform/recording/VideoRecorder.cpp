#include "platform/recording/VideoRecorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/assets/ImageCodec.h"
#include "platform/core/Log.h"
#include "platform/recording/Mp4Writer.h"
#include "platform/recording/VideoFileReader.h"

namespace zarvel::platform {

namespace fs = std::filesystem;

namespace {
// Bounds the video's size as well as the size of pushed pictures, which may differ from it.
constexpr int kMaxSide = 4096;
}

// One recording and everything its worker touches. The worker holds a raw pointer to it, so the
// object may pass from current_ to finishing_ but must not be destroyed before the worker is
// joined.
struct VideoRecorder::Session {
    struct Picture {
        std::vector<uint8_t> rgba;  // rows from the top, width * 4 bytes each, and slack
        int width = 0, height = 0;
        int64_t pts = 0;
    };

    Options opt;
    std::string tempPath, thumbPath;
    Mp4Writer writer;

    // Main thread only.
    double start = 0;
    std::vector<std::pair<double, double>> pauses;  // closed pauses, clock seconds
    double pauseStart = -1;                         // >= 0 while paused
    // Accessed under m, because the worker reads it in Complete.
    double thumbAt = -1;  // video seconds of the chosen thumbnail frame, -1: the middle
    // Index of the newest queued frame. PushFrame accepts only higher ones, so the writer gets
    // strictly rising indices, with gaps where frames were dropped or never came.
    int64_t lastPts = -1;

    // Shared with the worker.
    std::mutex m;
    std::condition_variable cv;
    std::condition_variable room;  // the encoder took a frame
    std::deque<Picture> frames;
    std::vector<std::vector<uint8_t>> pool;  // picture buffers to reuse
    // Interleaved, and whole sample frames only, which Run relies on when it divides by the
    // channel count.
    std::vector<float> audio;
    bool stopping = false;
    long dropped = 0;
    // Set by the worker after a write error; from then on the main thread refuses input, and
    // EndIfFailed retires the session.
    std::atomic<bool> failed{false};
    // Set last by the worker, once result is final, so Poll can read result without the lock.
    std::atomic<bool> done{false};
    Finished result;
    std::thread worker;

    // The video frame a moment falls into, or -1 when it lies before the start or in a
    // pause. Pauses are cut out, so the video runs on across them.
    int64_t PtsAt(double t) const {
        if (t < start) return -1;
        if (pauseStart >= 0 && t >= pauseStart) return -1;
        // With start 10, 30 fps and a pause from 12 to 15, time 16 gives r = 6 - 3 = 3 and so
        // frame 90, while time 13 gives -1.
        double r = t - start;
        for (auto [ps, pe] : pauses) {
            if (t >= pe)
                r -= pe - ps;
            else if (t >= ps)
                return -1;
        }
        // A little slack so frames drawn exactly on a boundary are not lost to rounding.
        return int64_t(std::floor(r * opt.fps + 1e-6));
    }

    // Worker loop: each round takes all waiting sound but only one picture, then writes them
    // without holding the lock, so the main thread can keep queueing while the encoder works.
    void Run() {
        std::string err;
        std::vector<float> sound;
        const size_t channels = size_t(opt.audioChannels);
        for (;;) {
            Picture pic;
            bool havePic = false, end = false;
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return stopping || !frames.empty() || !audio.empty(); });
                sound.swap(audio);
                if (!frames.empty()) {
                    pic = std::move(frames.front());
                    frames.pop_front();
                    havePic = true;
                    room.notify_all();
                }
                // Judged after this round's data was taken, under the same lock: the loop ends
                // only when stop was asked for and nothing is left, so frames queued before Stop
                // still reach the file.
                end = stopping && frames.empty() && audio.empty();
            }
            if (!sound.empty() && err.empty())
                err = writer.WriteAudio(sound.data(), sound.size() / channels);
            sound.clear();
            if (havePic) {
                if (err.empty())
                    err = writer.WriteVideo(pic.rgba.data(), pic.width, pic.height,
                                            ptrdiff_t(pic.width) * 4, pic.pts);
                std::lock_guard lock(m);
                // The buffer goes back for PushFrame to reuse, which spares a large allocation per
                // frame; beyond the cap it is simply freed.
                if (pool.size() < size_t(opt.queueFrames) + 2) pool.push_back(std::move(pic.rgba));
            }
            // After a write error the rest of the queue is abandoned, but Complete still runs to
            // clean up and report the error.
            if (!err.empty()) {
                failed = true;
                room.notify_all();
                break;
            }
            if (end) break;
        }
        Complete(err);
        done = true;
    }

    // Finishes or abandons the file and fills in the result.
    void Complete(std::string err) {
        {
            std::lock_guard lock(m);
            result.framesDropped = dropped;
        }
        result.framesWritten = long(writer.videoFrames());
        // A recording without a single picture counts as failed, so its temporary file is removed
        // even if sound was written.
        if (err.empty() && writer.videoFrames() == 0) err = "no frames were recorded";
        if (err.empty())
            err = writer.Finish();
        else
            writer.Close();
        std::error_code ec;
        if (err.empty()) {
            // The tracks can differ in length; the longer one sets the duration.
            result.duration = std::max(writer.videoSeconds(), writer.audioSeconds());
            CpuImage middle;
            std::string why;
            double at = writer.videoSeconds() / 2;
            {
                std::lock_guard lock(m);
                // Clamped so the requested time never lies past the end of the written picture
                // track.
                if (thumbAt >= 0) at = std::min(thumbAt, writer.videoSeconds());
            }
            // The thumbnail is read back from the finished temporary file. Failing here fills
            // thumbnailError only; the video itself still succeeds.
            if (VideoFileReader::DecodeFrameAt(tempPath, at, &middle, &why) &&
                ImageCodec::SavePng(thumbPath, middle, &why))
                result.thumbnailPath = thumbPath;
            else
                result.thumbnailError = why;
            // The finished name appears only once the file is whole.
            fs::rename(tempPath, opt.path, ec);
            if (ec) err = "cannot move the video to " + opt.path + ": " + ec.message();
        }
        // Reached by write errors and by a failed rename alike. In the latter case the thumbnail
        // already exists and has to go too. Errors from removing are ignored, so the first cause
        // stays in the result.
        if (!err.empty()) {
            fs::remove(tempPath, ec);
            if (!result.thumbnailPath.empty()) fs::remove(result.thumbnailPath, ec);
            result.thumbnailPath.clear();
            result.error = err;
        } else {
            result.path = opt.path;
        }
    }
};

VideoRecorder::VideoRecorder() = default;

// Both steps are needed: Wait joins only sessions in finishing_, and destroying a std::thread that
// is still joinable would terminate the program.
VideoRecorder::~VideoRecorder() {
    EndCurrent();
    Wait();
}

std::string VideoRecorder::Ready() {
    return Mp4Writer::Available();
}

std::string VideoRecorder::ThumbnailPathFor(const std::string& videoPath) {
    fs::path p(videoPath);
    // Only the last extension goes and the folder stays: "clips/run.1.mp4" gives
    // "clips/run.1-thumb.png".
    p.replace_extension();
    return p.string() + "-thumb.png";
}

double VideoRecorder::Now() const {
    if (clock) return clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string VideoRecorder::Start(const std::string& path, int width, int height, int fps,
                                 bool withAudio) {
    Options o;
    o.path = path;
    o.width = width;
    o.height = height;
    o.fps = fps;
    o.withAudio = withAudio;
    return Start(o);
}

std::string VideoRecorder::Start(const Options& options) {
    EndIfFailed();
    if (current_) return "already recording";
    if (auto err = Ready(); !err.empty()) return "recording is not possible: " + err;
    if (options.path.empty()) return "no file name for the video";
    // Found now rather than when the finished file cannot take the name.
    std::error_code ec;
    if (options.path.back() == '/' || fs::is_directory(options.path, ec))
        return "cannot record to " + options.path + ": it is a folder";
    // The finished video replaces its name by a rename: never a device, a pipe or a link
    // (as root, --record /dev/null would have put a plain file in the device's place).
    if (const auto st = fs::symlink_status(options.path, ec);
        !ec && st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular)
        return "cannot record to " + options.path + ": it is not a plain file";
    Options o = options;
    // H.264 in 4:2:0 needs even sizes; the odd last column or row is left out.
    o.width &= ~1;
    o.height &= ~1;
    if (o.width < 2 || o.height < 2 || o.width > kMaxSide || o.height > kMaxSide)
        return "the video size must be 2.." + std::to_string(kMaxSide) + " pixels a side";
    if (o.fps < 1 || o.fps > 120) return "the frame rate must be 1..120";
    o.queueFrames = std::max(1, o.queueFrames);
    o.queueAudio = std::max(0.1, o.queueAudio);
    for (auto& s : finishing_)
        if (!s->done && s->opt.path == o.path)
            return "the last recording to " + o.path + " is still being written";

    auto s = std::make_unique<Session>();
    s->opt = o;
    s->tempPath = o.path + ".part";
    s->thumbPath = o.thumbnailPath.empty() ? ThumbnailPathFor(o.path) : o.thumbnailPath;
    Mp4Writer::Config cfg;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.fps = o.fps;
    cfg.audio = o.withAudio;
    cfg.audioRate = o.audioRate;
    cfg.audioChannels = o.audioChannels;
    cfg.threads = o.encoderThreads;
    if (auto err = s->writer.Open(s->tempPath, cfg); !err.empty()) {
        fs::remove(s->tempPath, ec);
        return err;
    }
    s->start = Now();
    Session* raw = s.get();
    s->worker = std::thread([raw] { raw->Run(); });
    current_ = std::move(s);
    return {};
}

bool VideoRecorder::WantsFrame(double time) const {
    const Session* s = current_.get();
    // PtsAt gives -1 for unusable times, which never exceeds lastPts, as that starts at -1.
    return s && !s->failed && s->pauseStart < 0 && s->PtsAt(time) > s->lastPts;
}

int64_t VideoRecorder::FrameIndexAt(double time) const {
    return current_ && !current_->failed ? current_->PtsAt(time) : -1;
}

bool VideoRecorder::PushFrame(const uint8_t* rows, int width, int height, ptrdiff_t stride,
                              double time) {
    Session* s = current_.get();
    if (!s || s->failed || !rows || width < 1 || height < 1 || width > kMaxSide ||
        height > kMaxSide)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    if (size_t(std::abs(stride)) < rowBytes) return false;
    // Judged by the frame's own time, not by the present state: a picture drawn before a pause but
    // read back during it is still accepted.
    const int64_t pts = s->PtsAt(time);
    if (pts < 0 || pts <= s->lastPts) return false;

    Session::Picture pic;
    {
        std::lock_guard lock(s->m);
        if (!s->pool.empty()) {
            pic.rgba = std::move(s->pool.back());
            s->pool.pop_back();
        }
    }
    // Room past the end for libswscale's vector loads.
    pic.rgba.resize(rowBytes * size_t(height) + 64);
    // Packs the rows tightly from the top. With a negative stride, rows points at the top row, the
    // last one in memory, and the walk goes backwards.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pic.rgba[size_t(y) * rowBytes], rows + ptrdiff_t(y) * stride, rowBytes);
    pic.width = width;
    pic.height = height;
    pic.pts = pts;
    {
        // The copy above ran without the lock, so the worker was not held up by it.
        std::unique_lock lock(s->m);
        if (s->opt.keepEveryFrame)
            s->room.wait(
                lock, [&] { return s->failed || s->frames.size() < size_t(s->opt.queueFrames); });
        if (s->frames.size() >= size_t(s->opt.queueFrames)) {
            // The encoder is behind: the oldest frame goes, the game never waits.
            s->pool.push_back(std::move(s->frames.front().rgba));
            s->frames.pop_front();
            ++s->dropped;
        }
        s->frames.push_back(std::move(pic));
    }
    s->cv.notify_one();
    // Advances even if the frame is later dropped from the queue, so an index is never used twice.
    s->lastPts = pts;
    return true;
}

void VideoRecorder::PushAudio(std::span<const float> samples) {
    Session* s = current_.get();
    if (!s || !s->opt.withAudio || s->failed || s->pauseStart >= 0 || samples.empty()) return;
    const size_t channels = size_t(s->opt.audioChannels);
    // In floats, not sample frames: 4 seconds at 48000 Hz in stereo are 384000. Beyond that the
    // oldest sound is discarded.
    const size_t cap = size_t(s->opt.queueAudio * s->opt.audioRate) * channels;
    // A partial sample frame would shift every later sample into the wrong channel.
    samples = samples.first(samples.size() - samples.size() % channels);
    // The encoder takes the sound along whenever it wakes for a picture; it is woken for
    // sound alone only once a tenth of a second waits, not on every frame's small block.
    const size_t wake = size_t(s->opt.audioRate / 10) * channels;
    bool full = false;
    {
        std::lock_guard lock(s->m);
        s->audio.insert(s->audio.end(), samples.begin(), samples.end());
        if (s->audio.size() > cap) {
            // Whole sample frames only, so the channels stay in their places.
            size_t excess = (s->audio.size() - cap + channels - 1) / channels * channels;
            s->audio.erase(s->audio.begin(), s->audio.begin() + ptrdiff_t(excess));
        }
        full = s->audio.size() >= wake;
    }
    if (full) s->cv.notify_one();
}

bool VideoRecorder::Pause() {
    if (!current_ || current_->pauseStart >= 0) return false;
    // Never before the start, in case the clock reads earlier; Resume likewise keeps a pause from
    // getting a negative length.
    current_->pauseStart = std::max(Now(), current_->start);
    return true;
}

bool VideoRecorder::Resume() {
    if (!current_ || current_->pauseStart < 0) return false;
    current_->pauses.emplace_back(current_->pauseStart, std::max(Now(), current_->pauseStart));
    current_->pauseStart = -1;
    return true;
}

bool VideoRecorder::Stop() {
    if (!current_) return false;
    EndCurrent();
    return true;
}

void VideoRecorder::EndCurrent() {
    if (!current_) return;
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // wait condition and falling asleep.
        std::lock_guard lock(current_->m);
        current_->stopping = true;
    }
    current_->cv.notify_one();
    finishing_.push_back(std::move(current_));
}

bool VideoRecorder::recording() const {
    return current_ != nullptr;
}

bool VideoRecorder::paused() const {
    return current_ && current_->pauseStart >= 0;
}

bool VideoRecorder::MarkThumbnail() {
    if (!current_ || current_->lastPts < 0) return false;
    std::lock_guard lock(current_->m);
    // The middle of the latest frame, so decoding lands on it and not on its neighbour.
    current_->thumbAt = (double(current_->lastPts) + 0.5) / current_->opt.fps;
    return true;
}

double VideoRecorder::recordedSeconds() const {
    // The index counts from 0, so lastPts 89 at 30 fps means 3 seconds, and -1 means none. Dropped
    // frames count as well.
    return current_ ? double(current_->lastPts + 1) / current_->opt.fps : 0.0;
}

long VideoRecorder::framesDropped() const {
    if (!current_) return 0;
    std::lock_guard lock(current_->m);
    return current_->dropped;
}

int VideoRecorder::queuedFrames() const {
    if (!current_) return 0;
    std::lock_guard lock(current_->m);
    return int(current_->frames.size());
}

void VideoRecorder::EndIfFailed() {
    // A recording whose file failed is over; Poll reports it.
    if (current_ && current_->failed) EndCurrent();
}

std::vector<VideoRecorder::Finished> VideoRecorder::Poll() {
    EndIfFailed();
    std::vector<Finished> out;
    for (auto it = finishing_.begin(); it != finishing_.end();) {
        if (!(*it)->done) {
            ++it;
            continue;
        }
        // The worker has set done as its last act, so this join returns almost at once.
        if ((*it)->worker.joinable()) (*it)->worker.join();
        out.push_back(std::move((*it)->result));
        it = finishing_.erase(it);
    }
    for (auto& f : out)
        if (f.ok() && f.thumbnailPath.empty())
            Log::Get().warn("no thumbnail for {}: {}", f.path, f.thumbnailError);
    return out;
}

std::vector<VideoRecorder::Finished> VideoRecorder::Wait() {
    // Joining guarantees that done is set, so the Poll below collects each of these sessions. A
    // recording still running is not waited for.
    for (auto& s : finishing_)
        if (s->worker.joinable()) s->worker.join();
    return Poll();
}

}  // namespace zarvel::platform
