/*
 * Streams rendered blocks to the card by cycling a fixed set of buffers between the free list and
 * one source's queue. Queue first takes back the buffers already played, then fills free ones and
 * restarts the source if it had stopped. AL calls act on the current context, so the work is done
 * in this object's own context and back_ is restored before Queue returns.
 */
#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>

namespace zarvel::platform {

bool AudioOutput::Open(ALCdevice* device, ALCcontext* back) {
    Close();
    device_ = device;
    back_ = back;
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        Close();
        return false;
    }
    // Clears any older error, so the check below speaks only for the source and buffers generated
    // here.
    alGetError();
    alGenSources(1, &source_);
    all_.resize(kMaxBuffers);
    alGenBuffers(kMaxBuffers, all_.data());
    const bool ok = alGetError() == AL_NO_ERROR;
    if (ok) {
        free_ = all_;
        // The mix is already placed in stereo: the stream plays it as it is.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0, 0, 0);
    }
    alcMakeContextCurrent(back_);
    if (!ok) Close();
    return ok;
}

void AudioOutput::Close() {
    if (context_ && alcMakeContextCurrent(context_)) {
        if (source_) {
            // The source lets go of its buffers first, as OpenAL refuses to delete a buffer still
            // attached to a source.
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            alDeleteSources(1, &source_);
        }
        if (!all_.empty()) alDeleteBuffers(ALsizei(all_.size()), all_.data());
        alcMakeContextCurrent(back_);
    }
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
    device_ = nullptr;
    context_ = nullptr;
    source_ = 0;
    all_.clear();
    free_.clear();
}

bool AudioOutput::QueueBuffer(const short* pcm, size_t frames, int rate) {
    if (free_.empty()) return false;
    ALuint b = free_.back();
    alBufferData(b, AL_FORMAT_STEREO16, pcm, ALsizei(frames * 2 * sizeof(short)), rate);
    alSourceQueueBuffers(source_, 1, &b);
    free_.pop_back();
    return true;
}

void AudioOutput::Queue(std::span<const float> stereo, int rate) {
    const size_t frames = stereo.size() / 2;
    if (!context_ || frames == 0) return;
    alcMakeContextCurrent(context_);
    ALint done = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source_, 1, &b);
        free_.push_back(b);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    const bool dry = state != AL_PLAYING;
    // A dry start needs two buffers, one for the silence and one for the block. At 48000 frames a
    // second the 1024 silent frames last about 21 ms, longer than a 1/60 s frame.
    if (free_.size() < (dry ? 2u : 1u)) {
        ++leftOut_;
    } else {
        if (dry) {
            pcm_.assign(size_t(kLeadFrames) * 2, 0);
            QueueBuffer(pcm_.data(), size_t(kLeadFrames), rate);
        }
        pcm_.resize(frames * 2);
        for (size_t i = 0; i < pcm_.size(); ++i)
            pcm_[i] = short(std::lround(std::clamp(stereo[i], -1.f, 1.f) * 32767.f));
        QueueBuffer(pcm_.data(), frames, rate);
        if (dry) alSourcePlay(source_);
    }
    alcMakeContextCurrent(back_);
}

}  // namespace zarvel::platform
