#pragma once
// Private to the audio folder: the sound card's side of the mixer.
#include <AL/al.h>
#include <AL/alc.h>

#include <span>
#include <vector>

namespace zarvel::platform {

// Plays the mixer's blocks on the sound card through one streaming source of the card's
// own OpenAL device. Each block is queued as one buffer; at most kMaxBuffers wait, so the
// player hears the game at most about 0.1 s late, and a block that finds them all waiting
// is left out (the game ran ahead of the card). When the queue ran dry (a long frame) a
// short lead of silence goes first, so the next frame's jitter does not stop it again.
class AudioOutput {
public:
    static constexpr int kMaxBuffers = 6;
    static constexpr int kLeadFrames = 1024;

    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput() { Close(); }

    // Takes the opened card device (closed again on failure). back is the context made
    // current again after every call.
    bool Open(ALCdevice* device, ALCcontext* back);
    void Close();
    bool open() const { return context_ != nullptr; }
    // Interleaved stereo samples in -1..1 at `rate` frames a second.
    void Queue(std::span<const float> stereo, int rate);
    long blocksLeftOut() const { return leftOut_; }

private:
    bool QueueBuffer(const short* pcm, size_t frames, int rate);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALCcontext* back_ = nullptr;
    ALuint source_ = 0;
    std::vector<ALuint> free_;
    std::vector<ALuint> all_;
    std::vector<short> pcm_;
    long leftOut_ = 0;
};

}  // namespace zarvel::platform
