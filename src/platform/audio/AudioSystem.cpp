#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Presentation.h"
#include "platform/core/Time.h"

namespace zarvel::platform {

namespace {
static_assert(AudioSystem::kMixRate == AudioDevice::kMixRate);
static_assert(AudioSystem::kMixChannels == AudioDevice::kMixChannels);
// A stall longer than this (a debugger, a machine asleep) is not made up in sound.
constexpr int64_t kMaxBlockFrames = AudioSystem::kMixRate * 4;
}  // namespace

AudioSystem& AudioSystem::Ensure() {
    auto& e = Engine::Get();
    if (auto* s = e.GetSystem<AudioSystem>()) return *s;
    return e.AddSystem<AudioSystem>();
}

AudioSystem::AudioSystem() {
    // Unpresented, no device at all: the sources keep their clocks as on a machine
    // without sound, and nothing is mixed.
    if (Presentation::on()) AudioDevice::Open(soundEnabled_);
}

bool AudioSystem::hasDevice() const {
    return AudioDevice::available();
}

bool AudioSystem::mixes() const {
    return AudioDevice::mixes();
}

bool AudioSystem::hasSpeakers() const {
    return AudioDevice::speakers();
}

void AudioSystem::Mix() {
    // Frames are counted on the engine's clock, not per frame, so rounding never adds up:
    // at 1/60 s a frame every block is 800 frames, whatever the run's length.
    const auto end = int64_t(std::llround(Time::unscaledTime * kMixRate));
    int64_t count = end - mixedFrames_;
    if (mixedFrames_ < 0 || count < 0)  // the first frame, or a clock started again
        count = int64_t(std::llround(double(Time::unscaledDeltaTime) * kMixRate));
    mixedFrames_ = end;
    count = std::clamp<int64_t>(count, 0, kMaxBlockFrames);
    block_.resize(size_t(count) * kMixChannels);
    AudioDevice::Render(block_.data(), int(count));
    AudioDevice::Play(block_);
}

void AudioSystem::BeginFrame() {
    // A source may stop another from a callback in a later version; iterate a copy.
    auto list = sources_;
    for (auto* s : list) s->Sync();
    // What was started or changed last frame is heard over this frame's time, then the
    // clocks move on (a clip that ends within it is mixed to its end first).
    if (AudioDevice::mixes()) Mix();
    if (paused_) return;
    double dt = Time::unscaledDeltaTime;
    for (auto* s : list) s->Advance(dt);
}

void AudioSystem::SetMasterVolume(float v) {
    masterVolume_ = std::clamp(v, 0.f, 1.f);
    if (AudioDevice::available()) alListenerf(AL_GAIN, masterVolume_);
}

void AudioSystem::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (!AudioDevice::available()) return;
    for (auto* s : sources_) {
        auto apply = [&](AudioSource::Voice& v) {
            if (!v.source || !v.playing) return;
            if (paused)
                alSourcePause(v.source);
            else
                alSourcePlay(v.source);
        };
        apply(s->main_);
        for (auto& v : s->oneShots_) apply(v);
    }
}

void AudioSystem::Add(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::Remove(AudioSource* s) {
    std::erase(sources_, s);
}

}  // namespace zarvel::platform
