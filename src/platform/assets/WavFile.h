#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarvel::platform {

// RIFF/WAVE files with integer PCM samples, 8 or 16 bits, mono or stereo. Everything
// read from outside goes through Parse, which checks every size against the bytes it
// has and rejects what it cannot play.
struct WavFile {
    static constexpr size_t kMaxFileBytes = 32u << 20;
    static constexpr int kMinRate = 4000;
    static constexpr int kMaxRate = 192000;

    int channels = 0;          // 1 or 2
    int sampleRate = 0;        // frames per second
    int bitsPerSample = 0;     // 8 (unsigned) or 16 (signed little-endian)
    std::vector<uint8_t> pcm;  // interleaved frames, as stored in the file

    size_t frameCount() const {
        return channels > 0 ? pcm.size() / (size_t(channels) * size_t(bitsPerSample / 8)) : 0;
    }
    double lengthSeconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0; }

    // False with a reason in err when the bytes are not a playable PCM file.
    static bool Parse(const uint8_t* data, size_t size, WavFile& out, std::string& err);
    static bool Load(const std::string& path, WavFile& out, std::string& err);
    // Writes 16-bit PCM; samples are interleaved when channels is 2.
    static bool Write(const std::string& path, const std::vector<int16_t>& samples, int channels,
                      int sampleRate, std::string& err);
};

}  // namespace zarvel::platform
