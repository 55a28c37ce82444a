/*
 * Holds decoded WAV samples and copies them into an OpenAL buffer when deviceBuffer is first
 * called. That buffer is reused while the device generation stays the same and made again after it
 * changes, which is why the samples are kept in memory.
 */
#include "platform/audio/AudioClip.h"

#include <filesystem>

#include "platform/assets/WavFile.h"
#include "platform/audio/AudioDevice.h"

namespace zarvel::platform {

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* err) {
    WavFile wav;
    std::string e;
    if (!WavFile::Load(path, wav, e)) {
        if (err) *err = e;
        return nullptr;
    }
    return FromWav(std::filesystem::path(path).stem().string(), std::move(wav));
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, WavFile wav) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->channels_ = wav.channels;
    c->frequency_ = wav.sampleRate;
    c->bits_ = wav.bitsPerSample;
    c->frames_ = wav.frameCount();
    c->pcm_ = std::move(wav.pcm);
    return c;
}

AudioClip::~AudioClip() {
    // A buffer from an earlier generation is not deleted, since its number may now belong to
    // something else.
    if (buffer_ && AudioDevice::available() && bufferGeneration_ == AudioDevice::generation())
        alDeleteBuffers(1, &buffer_);
}

unsigned AudioClip::deviceBuffer() const {
    if (!AudioDevice::available() || pcm_.empty()) return 0;
    if (buffer_ && bufferGeneration_ == AudioDevice::generation()) return buffer_;
    ALuint b = 0;
    // Clears any older error, so the check below sees only alGenBuffers.
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    ALenum format = channels_ == 2 ? (bits_ == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                   : (bits_ == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    alBufferData(b, format, pcm_.data(), ALsizei(pcm_.size()), frequency_);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    // Remembered only after a successful upload, so a failed one is tried again on the next call.
    buffer_ = b;
    bufferGeneration_ = AudioDevice::generation();
    return buffer_;
}

}  // namespace zarvel::platform
