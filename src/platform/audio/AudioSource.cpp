#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"

namespace zarvel::platform {

AudioSource::~AudioSource() {
    StopVoice(main_);
    for (auto& v : oneShots_) StopVoice(v);
    auto del = [](Voice& v) {
        if (v.source && AudioDevice::available()) alDeleteSources(1, &v.source);
        v.source = 0;
    };
    del(main_);
    for (auto& v : oneShots_) del(v);
    // Does nothing if OnDestroy already left the system; otherwise the system would keep a
    // dangling pointer.
    Unregister();
}

void AudioSource::Register() {
    if (!system_) {
        system_ = &AudioSystem::Ensure();
        system_->Add(this);
    }
}
void AudioSource::Unregister() {
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

void AudioSource::Awake() {
    Register();
    if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
    Unregister();
}

float AudioSource::EffectivePitch() const {
    // The lower bound keeps the clock moving forward, so even a pitch of 0 or less ends a clip in
    // time.
    return std::clamp(pitch, 0.01f, 8.f);
}

void AudioSource::PushParameters(Voice& v) const {
    if (!v.source) return;
    float gain = mute ? 0.f : std::clamp(volume, 0.f, 1.f) * v.volumeScale;
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, EffectivePitch());
    alSourcei(v.source, AL_LOOPING, v.looping ? AL_TRUE : AL_FALSE);
}

void AudioSource::StartVoice(Voice& v, const AudioClipPtr& c, bool looping, float volumeScale) {
    StopVoice(v);
    v.clip = c;
    v.position = 0;
    v.looping = looping;
    v.volumeScale = std::clamp(volumeScale, 0.f, 1.f);
    // Set before the device is looked at: without a source or buffer the voice still runs on its
    // clock.
    v.playing = true;
    if (!AudioDevice::available()) return;
    unsigned buffer = c->deviceBuffer();
    if (!buffer) return;
    if (!v.source) {
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            return;
        }
        // Interface and effect sounds: heard the same wherever the object stands.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
    }
    alSourcei(v.source, AL_BUFFER, ALint(buffer));
    PushParameters(v);
    // While the system is paused the start is held back; SetPaused(false) then plays the voice, as
    // it is marked playing.
    if (!system_ || !system_->paused()) alSourcePlay(v.source);
}

void AudioSource::StopVoice(Voice& v) {
    if (v.source && AudioDevice::available()) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
    }
    v.playing = false;
    v.position = 0;
    v.clip.reset();
}

void AudioSource::Play() {
    Register();
    if (!clip || clip->length() <= 0 || !isActiveAndEnabled()) return;
    StartVoice(main_, clip, loop, 1);
}

void AudioSource::Stop() {
    StopVoice(main_);
    for (auto& v : oneShots_) StopVoice(v);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    Register();
    if (!oneShot || oneShot->length() <= 0 || !isActiveAndEnabled()) return;
    Voice* slot = nullptr;
    for (auto& v : oneShots_)
        if (!v.playing) {
            slot = &v;
            break;
        }
    if (!slot && int(oneShots_.size()) < kMaxOneShots) slot = &oneShots_.emplace_back();
    if (!slot)  // all busy: the one closest to its end makes room
        slot = &*std::max_element(oneShots_.begin(), oneShots_.end(), [](auto& a, auto& b) {
            // Compares the played share, not the seconds: 0.9 s of a 1 s clip (0.9) makes room
            // before 3 s of a 4 s clip (0.75). No length is zero here, since PlayOneShot turns
            // such clips away.
            return a.position / a.clip->length() < b.position / b.clip->length();
        });
    StartVoice(*slot, oneShot, false, volumeScale);
}

bool AudioSource::isPlaying() const {
    if (main_.playing) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](auto& v) { return v.playing; });
}

float AudioSource::time() const {
    return main_.playing ? float(main_.position) : 0.f;
}

int AudioSource::playingOneShots() const {
    return int(
        std::count_if(oneShots_.begin(), oneShots_.end(), [](auto& v) { return v.playing; }));
}

std::vector<std::string> AudioSource::playingOneShotNames() const {
    std::vector<std::string> names;
    for (const auto& v : oneShots_)
        if (v.playing && v.clip) names.push_back(v.clip->name());
    return names;
}

void AudioSource::Sync() {
    // The main voice loops as the source says now, as a player would expect after a change.
    main_.looping = loop;
    if (main_.playing) PushParameters(main_);
    for (auto& v : oneShots_)
        if (v.playing) PushParameters(v);
}

void AudioSource::Advance(double seconds) {
    double step = seconds * EffectivePitch();
    auto advance = [&](Voice& v) {
        if (!v.playing) return;
        double len = v.clip->length();
        v.position += step;
        if (v.position < len) return;
        if (v.looping && len > 0) {
            // Keeps the overshoot so the loop stays in time: at 1.9 s of a 2 s clip, a step of
            // 0.25 gives 2.15 and then 0.15.
            v.position = std::fmod(v.position, len);
            return;
        }
        StopVoice(v);
    };
    advance(main_);
    for (auto& v : oneShots_) advance(v);
}

}  // namespace zarvel::platform
