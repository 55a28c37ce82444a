#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zarvel::platform {

// One MP4 file being written: H.264 video (libx264) from RGBA pictures, and optionally
// AAC sound from interleaved float samples. Not thread-safe; the recorder's worker owns
// it. Every operation returns an empty string or what went wrong.
class Mp4Writer {
public:
    struct Config {
        int width = 0;  // even
        int height = 0;
        int fps = 30;
        bool audio = false;
        int audioRate = 48000;
        int audioChannels = 2;
        int threads = 2;  // encoder threads, so the game keeps its cores
    };

    Mp4Writer();
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // Empty when libx264, the AAC encoder and the MP4 muxer are all there.
    static std::string Available();

    // Creates the file (any name; the container is MP4 whatever the extension).
    std::string Open(const std::string& file, const Config& config);
    // An RGBA picture of any size, scaled to the video's; rows from the top, stride in
    // bytes (at least width * 4). pts counts frames from 0 and must grow.
    std::string WriteVideo(const uint8_t* rows, int width, int height, ptrdiff_t stride,
                           int64_t pts);
    // frames x channels interleaved samples in -1..1.
    std::string WriteAudio(const float* samples, size_t frames);
    // Fills the sound with silence to the end of the picture, drains the encoders and
    // completes the file.
    std::string Finish();
    // Closes without completing (the file is left for the caller to remove).
    void Close();

    bool open() const;
    int64_t videoFrames() const;  // frames written
    double videoSeconds() const;  // end of the last frame
    double audioSeconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvel::platform
