#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace zarvel::platform {

class AudioSystem;

// Plays clips on an object: one main clip (Play/Stop, optionally looping) plus layered
// one-shots. The source keeps its own clock in the frame's time, so isPlaying() and
// time() mean the same with a sound card, without one and in headless runs.
class AudioSource : public Component {
public:
    static constexpr int kMaxOneShots = 8;

    AudioClipPtr clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; also shortens or stretches the clip's duration
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    ~AudioSource() override;

    // Starts the main clip from the beginning (a restart when it was already playing).
    void Play();
    void Stop();  // also ends the one-shots
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    bool isPlaying() const;
    // Seconds into the main clip.
    float time() const;
    int playingOneShots() const;
    // The names of the one-shot clips playing now, oldest first.
    std::vector<std::string> playingOneShotNames() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct Voice {
        unsigned source = 0;  // device source, 0 without device
        AudioClipPtr clip;
        double position = 0;  // seconds into the clip
        float volumeScale = 1;
        bool looping = false;
        bool playing = false;
    };
    void Register();
    void Unregister();
    void StartVoice(Voice& v, const AudioClipPtr& c, bool looping, float volumeScale);
    void StopVoice(Voice& v);
    void Sync();                   // hands volume, pitch and loop to the device
    void Advance(double seconds);  // called by the system once per frame, after the mix
    void PushParameters(Voice& v) const;
    float EffectivePitch() const;

    AudioSystem* system_ = nullptr;
    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace zarvel::platform
