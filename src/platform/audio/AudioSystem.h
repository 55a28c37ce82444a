#pragma once
#include <vector>

#include "platform/core/EngineSystem.h"

namespace zarvel::platform {

class AudioSource;

// Advances every audio source's clock once per frame and ends finished clips. Added on
// the first source; the first one created decides whether the sound device is opened.
class AudioSystem : public EngineSystem {
public:
    // Headless runs call SetSoundEnabled(false) before anything plays.
    static void SetSoundEnabled(bool enabled) { soundEnabled_ = enabled; }
    static AudioSystem& Ensure();

    AudioSystem();
    int order() const override { return 50; }
    void BeginFrame() override;

    // True when a real (or null-driver) device plays the sound.
    bool hasDevice() const;
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float v);
    // A paused system holds every clock and silences the device sources.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

private:
    friend class AudioSource;
    void Add(AudioSource* s);
    void Remove(AudioSource* s);

    static inline bool soundEnabled_ = true;
    std::vector<AudioSource*> sources_;
    float masterVolume_ = 1;
    bool paused_ = false;
};

}  // namespace zarvel::platform
