#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace zarvel::platform {

AudioSystem& AudioSystem::Ensure() {
    auto& e = Engine::Get();
    if (auto* s = e.GetSystem<AudioSystem>()) return *s;
    return e.AddSystem<AudioSystem>();
}

AudioSystem::AudioSystem() {
    AudioDevice::Open(soundEnabled_);
}

bool AudioSystem::hasDevice() const {
    return AudioDevice::available();
}

void AudioSystem::BeginFrame() {
    if (paused_) return;
    double dt = Time::unscaledDeltaTime;
    // A source may stop another from a callback in a later version; iterate a copy.
    auto list = sources_;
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
