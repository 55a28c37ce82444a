#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvel::platform {

struct WavFile;

// A sound in memory: PCM frames plus, when a sound device is open, its device buffer.
// Clips are shared (one clip, many sources) and outlive any engine restart.
class AudioClip {
public:
    // Null with a reason in err when the file is missing or not a playable WAV.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* err = nullptr);
    static std::shared_ptr<AudioClip> FromWav(std::string name, WavFile wav);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int bitsPerSample() const { return bits_; }
    size_t samples() const { return frames_; }  // frames per channel
    float length() const { return frequency_ > 0 ? float(double(frames_) / frequency_) : 0.f; }
    const std::vector<uint8_t>& pcm() const { return pcm_; }

    // Device buffer id, created on first use; 0 without a sound device.
    unsigned deviceBuffer() const;

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 0, frequency_ = 0, bits_ = 0;
    size_t frames_ = 0;
    std::vector<uint8_t> pcm_;
    mutable unsigned buffer_ = 0;
    mutable uint64_t bufferGeneration_ = 0;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace zarvel::platform
