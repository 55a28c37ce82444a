#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <tuple>

#include "RecordingSupport.h"
#include "platform/assets/ImageCodec.h"
#include "platform/recording/VideoFileReader.h"
#include "platform/recording/VideoRecorder.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

namespace fs = std::filesystem;
using Finished = VideoRecorder::Finished;

constexpr int kRate = 48000;
constexpr float kToneAmp = 0.5f;
// A full sine has a root mean square of its amplitude over the square root of two, here about
// 0.354.
const double kToneRms = kToneAmp / std::sqrt(2.0);

// A 60 Hz game on a clock of its own: each frame shows Quadrants(turn = whole seconds of
// the clock) and may bring a sixtieth of a second of tone.
class VideoRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before Start: recorded time and pauses are then measured in game frames,
        // however long the encoder really takes.
        rec.clock = [this] { return now(); };
    }

    // Derived from a whole count each time, so no rounding error builds up over many frames.
    double now() const { return double(frame) / 60.0; }

    // Returns how many frames the recorder took.
    int Play(double seconds, int width, int height, bool tone) {
        int used = 0;
        // The end is fixed relative to the current frame, so calls in a row continue one game.
        // Play(0.5) adds lround(30) = 30 frames.
        for (long end = frame + std::lround(seconds * 60); frame < end; ++frame) {
            // The recorder is asked first, as a game would do it, and no picture is looked up for
            // a frame it does not want.
            if (rec.WantsFrame(now())) {
                const CpuImage& img = Picture(int(now()), width, height);
                // Paced like a game whose encoder keeps up; the full-queue case is its own.
                while (rec.queuedFrames() >= 4)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // PushFrame tells whether the frame was taken, which counts here as 1 or 0.
                used += rec.PushFrame(img.rgba.data(), width, height, width * 4, now());
            }
            // Sound is pushed on each game frame, also on those whose picture is not wanted and
            // while the recorder is paused. The recorder has to leave out what does not belong.
            if (tone) {
                rec.PushAudio(LeftTone(toneSample, kRate / 60, kRate, 440, kToneAmp));
                // Advances even while paused, so the tone runs on with the game. 48000 / 60 is
                // exactly 800 samples, so sound and frames stay in step.
                toneSample += kRate / 60;
            }
        }
        return used;
    }

    // Pictures are built once and reused, which keeps the frame loops fast. Entries of a std::map
    // do not move when others are added, so a returned reference stays valid for the whole test.
    const CpuImage& Picture(int turn, int width, int height) {
        auto key = std::make_tuple(turn, width, height);
        auto it = pictures.find(key);
        if (it == pictures.end()) it = pictures.emplace(key, Quadrants(width, height, turn)).first;
        return it->second;
    }

    // Expects exactly one report, so a test that leaves an earlier recording uncollected cannot
    // use it. If there is none, an empty Finished is returned instead of reading the front of an
    // empty vector.
    Finished StopAndWait() {
        EXPECT_TRUE(rec.Stop());
        auto done = rec.Wait();
        EXPECT_EQ(done.size(), 1u);
        return done.empty() ? Finished{} : done.front();
    }

    VideoRecorder::Options Options(const std::string& name, int width, int height, bool withAudio) {
        VideoRecorder::Options o;
        o.path = dir / name;
        o.width = width;
        o.height = height;
        o.withAudio = withAudio;
        return o;
    }

    // Declared before the recorder and therefore destroyed after it, so the folder is still there
    // while the recorder goes away.
    TempDir dir;
    VideoRecorder rec;
    long frame = 0;
    size_t toneSample = 0;
    std::map<std::tuple<int, int, int>, CpuImage> pictures;
};

TEST_F(VideoRecorderTest, RecordsH264InMp4WithSizeRateSoundAndThumbnail) {
    struct Case {
        const char* what;
        int width, height;
        bool withAudio;
        double toneSeconds;  // of the three recorded
        int wantWidth, wantHeight;
    } cases[] = {
        {"portrait with the game's sound", 540, 960, true, 3, 540, 960},
        {"portrait, silent", 540, 960, false, 0, 540, 960},
        {"sound that stops early is filled with silence", 96, 64, true, 1, 96, 64},
        {"odd sizes lose a column and a row", 161, 97, false, 0, 160, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoRecorder::Options o = Options("run.mp4", c.width, c.height, c.withAudio);
        // The cases share one recorder and one file name. A video left from the case before would
        // spoil the check that the final name does not exist yet.
        fs::remove(o.path);
        // The clock goes back before Start, so that recording begins at 0 and the whole seconds of
        // the game match those of the video.
        frame = 0;
        toneSample = 0;
        ASSERT_EQ(rec.Start(o), "");
        // Half a stereo sample frame is left out rather than swapping the channels after it.
        const float stray[] = {0.9f};
        rec.PushAudio(stray);
        // With toneSeconds 0 this call plays nothing and the next one all three seconds. With 1,
        // the last two seconds bring pictures but no sound.
        int used = Play(c.toneSeconds, c.width, c.height, true);
        used += Play(3 - c.toneSeconds, c.width, c.height, false);
        EXPECT_EQ(used, 90);  // 30 of the game's 60 frames a second
        // Measured up to the clock, not to the last picture: after 180 frames the clock stands at
        // 3.0, while the last picture taken is from 178/60 s.
        EXPECT_NEAR(rec.recordedSeconds(), 3.0, 1e-9);
        // Until it is complete the video only exists under its temporary name.
        EXPECT_FALSE(fs::exists(o.path));
        EXPECT_TRUE(fs::exists(o.path + ".part"));

        Finished fin = StopAndWait();
        ASSERT_TRUE(fin.ok()) << fin.error;
        EXPECT_EQ(fin.path, o.path);
        // The temporary name has to be gone by the time the report arrives, not some time later.
        EXPECT_FALSE(fs::exists(o.path + ".part"));
        EXPECT_NEAR(fin.duration, 3.0, 0.05);
        EXPECT_EQ(fin.framesWritten, 90);
        EXPECT_EQ(fin.framesDropped, 0);

        VideoInfo info;
        std::string err;
        ASSERT_TRUE(VideoFileReader::Probe(o.path, &info, &err)) << err;
        EXPECT_EQ(info.videoCodec, "h264");
        EXPECT_EQ(info.width, c.wantWidth);
        EXPECT_EQ(info.height, c.wantHeight);
        EXPECT_NEAR(info.fps, 30.0, 0.01);
        EXPECT_NEAR(info.duration, 3.0, 0.05);
        EXPECT_EQ(info.frames, 90);
        EXPECT_EQ(info.hasAudio, c.withAudio);
        if (c.withAudio) {
            EXPECT_EQ(info.audioCodec, "aac");
            EXPECT_EQ(info.audioRate, kRate);
            EXPECT_EQ(info.audioChannels, 2);
        }

        // Frames land at their time, upright and unmirrored.
        for (auto [at, turn] : {std::pair{0.4, 0}, {1.5, 1}, {2.9, 2}}) {
            // Game and video both start at 0, so the turn is the whole part of the time: 2.9 s
            // shows turn 2.
            CpuImage img;
            ASSERT_TRUE(VideoFileReader::DecodeFrameAt(o.path, at, &img, &err)) << err;
            ASSERT_EQ(img.width, c.wantWidth);
            EXPECT_TRUE(ShowsQuadrants(img, turn)) << "at " << at << " s";
        }
        EXPECT_EQ(fin.thumbnailPath, VideoRecorder::ThumbnailPathFor(o.path));
        CpuImage thumb;
        ASSERT_TRUE(ImageCodec::LoadFile(fin.thumbnailPath, &thumb, &err)) << err;
        EXPECT_EQ(thumb.width, c.wantWidth);
        EXPECT_EQ(thumb.height, c.wantHeight);
        // The middle of three seconds is 1.5 s, which lies in turn 1.
        EXPECT_TRUE(ShowsQuadrants(thumb, 1)) << "the thumbnail is the middle frame";

        if (c.withAudio) {
            DecodedAudio sound;
            ASSERT_TRUE(DecodeAudio(o.path, &sound, &err)) << err;
            EXPECT_NEAR(sound.seconds(), 3.0, 0.1);
            // The window keeps 0.2 s from both ends of the tone. For the case with one second of
            // tone it runs from 0.2 to 0.8 s.
            EXPECT_NEAR(sound.Rms(0, 0.2, c.toneSeconds - 0.2), kToneRms, 0.03);
            // Also shows that the stray sample pushed at the start did not shift the tone into the
            // right channel.
            EXPECT_LT(sound.Rms(1, 0.2, c.toneSeconds - 0.2), 0.01) << "right stays silent";
            if (c.toneSeconds < 3) {
                // From 1.2 to 2.8 s nothing was pushed, so the recorder itself has to supply the
                // silence that keeps the track as long as the video.
                EXPECT_LT(sound.Rms(0, c.toneSeconds + 0.2, 2.8), 0.01);
            }
        }
    }
}

TEST_F(VideoRecorderTest, AMarkedMomentBecomesTheThumbnail) {
    EXPECT_FALSE(rec.MarkThumbnail()) << "nothing recorded yet";
    ASSERT_EQ(rec.Start(Options("marked.mp4", 128, 96, false)), "");
    Play(2.5, 128, 96, false);  // turns 0, 1 and half of 2
    // The clock stands at 2.5 s and the latest picture taken shows turn 2. The place of this call
    // between the two Play calls is what decides the expected thumbnail.
    ASSERT_TRUE(rec.MarkThumbnail());
    Play(3.5, 128, 96, false);  // six seconds in all: the middle frame shows turn 3
    Finished fin = StopAndWait();
    ASSERT_TRUE(fin.ok()) << fin.error;
    CpuImage thumb;
    std::string err;
    ASSERT_TRUE(ImageCodec::LoadFile(fin.thumbnailPath, &thumb, &err)) << err;
    EXPECT_TRUE(ShowsQuadrants(thumb, 2)) << "the frame of the mark, not the middle one (turn 3)";
    // Turns 2 and 3 differ in each quadrant, so this confirms that the check above can tell them
    // apart.
    EXPECT_FALSE(ShowsQuadrants(thumb, 3));
}

TEST_F(VideoRecorderTest, PauseLeavesThePausedTimeOut) {
    ASSERT_EQ(rec.Start(Options("paused.mp4", 128, 96, true)), "");
    EXPECT_EQ(Play(1, 128, 96, true), 30);
    // Resume is refused unless the recording is paused, and a second Pause is refused in the same
    // way.
    EXPECT_FALSE(rec.Resume());
    EXPECT_TRUE(rec.Pause());
    EXPECT_FALSE(rec.Pause());
    EXPECT_TRUE(rec.paused());
    EXPECT_FALSE(rec.WantsFrame(now()));
    // The game clock moves from 1 to 2 s here and tone is still pushed, so both pictures and sound
    // have to be left out.
    EXPECT_EQ(Play(1, 128, 96, true), 0) << "nothing is taken while paused";
    EXPECT_TRUE(rec.Resume());
    EXPECT_EQ(Play(1, 128, 96, true), 30);
    Finished fin = StopAndWait();
    ASSERT_TRUE(fin.ok()) << fin.error;
    EXPECT_NEAR(fin.duration, 2.0, 0.05);

    VideoInfo info;
    std::string err;
    ASSERT_TRUE(VideoFileReader::Probe(fin.path, &info, &err)) << err;
    EXPECT_NEAR(info.duration, 2.0, 0.05);
    EXPECT_EQ(info.frames, 60);
    // The second second of the video is the third of the game.
    CpuImage img;
    // 1.5 s of video is 2.5 s of the game, turn 2. If the pause had been kept, turn 1 would show
    // here.
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(fin.path, 1.5, &img, &err)) << err;
    EXPECT_TRUE(ShowsQuadrants(img, 2));
    DecodedAudio sound;
    ASSERT_TRUE(DecodeAudio(fin.path, &sound, &err)) << err;
    EXPECT_NEAR(sound.seconds(), 2.0, 0.1) << "the sound of the pause is left out too";
    // This window lies wholly after the pause, so it shows that sound is taken up again after
    // Resume.
    EXPECT_NEAR(sound.Rms(0, 1.2, 1.8), kToneRms, 0.03);
}

TEST_F(VideoRecorderTest, FullQueueDropsTheOldestFramesAndNeverWaits) {
    VideoRecorder::Options o = Options("busy.mp4", 540, 960, false);
    // With room for a single waiting frame, the queue overflows as soon as pushing outruns the
    // encoder.
    o.queueFrames = 1;
    ASSERT_EQ(rec.Start(o), "");
    const CpuImage& early = Picture(0, 540, 960);
    const CpuImage& last = Picture(2, 540, 960);
    constexpr int kPushed = 60;
    // Far faster than any encoder: a queue that waited would drop nothing.
    for (int i = 0; i < kPushed; ++i) {
        // Only the final push shows turn 2, so finding it at the end of the video shows that the
        // newest frame was not the one dropped.
        const CpuImage& img = i + 1 == kPushed ? last : early;
        // The times are given by hand, a thirtieth apart, while the test's clock stays at 0. The
        // push succeeds even when it costs an older frame its place.
        ASSERT_TRUE(rec.PushFrame(img.rgba.data(), 540, 960, 540 * 4, i / 30.0));
    }
    EXPECT_GT(rec.framesDropped(), 0);
    Finished fin = StopAndWait();
    ASSERT_TRUE(fin.ok()) << fin.error;
    EXPECT_GT(fin.framesDropped, 0);
    // Each pushed frame ends up as either written or dropped, with none lost without being
    // counted.
    EXPECT_EQ(fin.framesWritten + fin.framesDropped, kPushed);
    // The newest frame survives; the dropped ones were older.
    CpuImage img;
    std::string err;
    // A time far past the end is used to get the last frame.
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(fin.path, 1e6, &img, &err)) << err;
    EXPECT_TRUE(ShowsQuadrants(img, 2));
    // Still 60 / 30 = 2 s: the remaining frames keep their own times instead of closing up over
    // the dropped ones.
    EXPECT_NEAR(fin.duration, kPushed / 30.0, 0.05);
}

TEST_F(VideoRecorderTest, BackToBackRecordingsEachReportTheirFile) {
    // The first is (almost surely) complete when the second starts, and nobody has asked
    // for it yet: starting must not swallow its report.
    ASSERT_EQ(rec.Start(Options("one.mp4", 64, 64, false)), "");
    Play(0.5, 64, 64, false);
    ASSERT_TRUE(rec.Stop());
    // Gives the first file time to finish. The expected result is the same if it does not.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The clock is not set back, so this recording starts at 0.5 s, and its length of 1.0 s has to
    // be counted from its own Start.
    ASSERT_EQ(rec.Start(Options("two.mp4", 64, 64, true)), "");
    Play(1, 64, 64, true);
    ASSERT_TRUE(rec.Stop());
    auto done = rec.Wait();
    ASSERT_EQ(done.size(), 2u);
    // Sorted by path so that the checks do not depend on the order in which the files were
    // finished.
    std::sort(done.begin(), done.end(),
              [](const Finished& a, const Finished& b) { return a.path < b.path; });
    EXPECT_EQ(done[0].path, dir / "one.mp4") << done[0].error;
    EXPECT_NEAR(done[0].duration, 0.5, 0.05);
    EXPECT_EQ(done[1].path, dir / "two.mp4") << done[1].error;
    EXPECT_NEAR(done[1].duration, 1.0, 0.05);
}

TEST_F(VideoRecorderTest, UnwritablePlacesFailAtStartWithAMessage) {
    { std::ofstream(dir / "plain-file") << "x"; }
    const std::string paths[] = {
        "/proc/zarvel-no-such-place/video.mp4",
        dir / "missing-folder/video.mp4",
        dir / "plain-file/video.mp4",
        dir.path(),
        dir / "",
    };
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        VideoRecorder::Options o = Options("", 64, 64, true);
        o.path = p;
        std::string err = rec.Start(o);
        // The message has to name the path, so that the player can be told which place did not
        // work.
        EXPECT_NE(err.find(p), std::string::npos) << err;
        EXPECT_FALSE(rec.recording());
        std::error_code ec;
        // Asks for a regular file and not for mere existence, because two of the paths are the
        // temporary folder itself. The error code keeps a path below a plain file from throwing.
        EXPECT_FALSE(fs::is_regular_file(p, ec));
        EXPECT_FALSE(fs::exists(p + ".part", ec));
    }
    // The recorder is still good for a place that works.
    ASSERT_EQ(rec.Start(Options("fine.mp4", 64, 64, false)), "");
    Play(0.5, 64, 64, false);
    EXPECT_TRUE(StopAndWait().ok());
}

TEST_F(VideoRecorderTest, WrongCallsAreRefusedAndAnEmptyRecordingIsAFailure) {
    EXPECT_FALSE(rec.Stop());
    EXPECT_FALSE(rec.Pause());
    EXPECT_FALSE(rec.Resume());
    const CpuImage& img = Picture(0, 64, 64);
    EXPECT_FALSE(rec.PushFrame(img.rgba.data(), 64, 64, 64 * 4, 0));
    // Odd sizes lose a column, so a width of 1 would leave no picture at all.
    EXPECT_NE(rec.Start(Options("tiny.mp4", 1, 64, false)), "");
    VideoRecorder::Options unnamed = Options("", 64, 64, false);
    // Options joins the folder and the name, so an empty name still gives a path ending in a
    // slash. Clearing it is what makes the path truly empty.
    unnamed.path.clear();
    EXPECT_NE(rec.Start(unnamed), "");
    EXPECT_FALSE(rec.recording());

    VideoRecorder::Options o = Options("empty.mp4", 64, 64, false);
    ASSERT_EQ(rec.Start(o), "");
    EXPECT_NE(rec.Start(o), "") << "one recording at a time";
    // A row of 64 pixels takes 64 * 4 = 256 bytes, so a stride of 16 would make rows overlap.
    EXPECT_FALSE(rec.PushFrame(img.rgba.data(), 64, 64, 16, now())) << "stride too short";
    EXPECT_FALSE(rec.PushFrame(img.rgba.data(), 64, 64, 64 * 4, now() - 1)) << "before start";
    // Both pushes were refused, so the recording ends without a frame. It is still reported once,
    // as a failure with an empty path, and leaves no file behind.
    Finished fin = StopAndWait();
    EXPECT_FALSE(fin.ok());
    EXPECT_EQ(fin.path, "");
    EXPECT_FALSE(fs::exists(o.path));
    EXPECT_FALSE(fs::exists(o.path + ".part"));
}

TEST_F(VideoRecorderTest, AVideoThatCannotTakeItsNameIsReportedAsFailed) {
    fs::create_directories(dir / "gone");
    VideoRecorder::Options o = Options("gone/run.mp4", 64, 64, false);
    ASSERT_EQ(rec.Start(o), "");
    Play(0.5, 64, 64, false);
    // On Linux an open file can still be written after its name is removed, so the loss may only
    // show when the finished video is to take its final name.
    fs::remove_all(dir / "gone");  // the folder goes while the file is open
    Finished fin = StopAndWait();
    EXPECT_FALSE(fin.ok());
    // The error names the path asked for, while path and thumbnailPath stay empty so that nobody
    // opens files that are not there.
    EXPECT_NE(fin.error.find(o.path), std::string::npos) << fin.error;
    EXPECT_EQ(fin.path, "");
    EXPECT_EQ(fin.thumbnailPath, "");
}

// The finished video takes its name by a rename, which would put a plain file in place of
// a device, a pipe or a link there: such a name is refused before anything is written.
TEST_F(VideoRecorderTest, ANameThatIsNotAPlainFileIsRefused) {
    const fs::path pipe = dir / "pipe", link = dir / "link", target = dir / "target";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::ofstream(target) << "keep";
    fs::create_symlink(target, link);
    for (const fs::path& name : {pipe, link}) {
        VideoRecorder::Options o = Options(name.filename().string(), 64, 64, false);
        const std::string err = rec.Start(o);
        EXPECT_NE(err.find("not a plain file"), std::string::npos) << name << ": " << err;
        EXPECT_FALSE(fs::exists(o.path + ".part")) << name;
    }
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(target), 4u);
}

TEST_F(VideoRecorderTest, BottomUpPicturesAreTurnedUpright) {
    // GL keeps rows from the bottom; a negative stride walks them from the top.
    const int w = 64, h = 64;
    // Turn 1 has green and blue on top and yellow and red below, so an upside-down result fails in
    // each quadrant.
    CpuImage upright = Quadrants(w, h, 1);
    CpuImage flipped(w, h);
    for (int y = 0; y < h; ++y)
        std::copy_n(upright.Pixel(0, h - 1 - y), w * 4, flipped.Pixel(0, y));
    ASSERT_EQ(rec.Start(Options("flip.mp4", w, h, false)), "");
    // The pointer is to the last row in memory, which holds the top of the picture, and each step
    // of -256 bytes goes one row down the picture. The cast makes the stride a signed 64-bit value
    // before it is negated on common desktop platforms.
    for (int i = 0; i < 10; ++i)
        rec.PushFrame(flipped.Pixel(0, h - 1), w, h, -ptrdiff_t(w) * 4, i / 30.0);
    Finished fin = StopAndWait();
    ASSERT_TRUE(fin.ok()) << fin.error;
    CpuImage img;
    std::string err;
    // 0.1 s is the fourth of the ten frames, and all ten show the same picture.
    ASSERT_TRUE(VideoFileReader::DecodeFrameAt(fin.path, 0.1, &img, &err)) << err;
    EXPECT_TRUE(ShowsQuadrants(img, 1));
}

}  // namespace
}  // namespace zarvel::test
