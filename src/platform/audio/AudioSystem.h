#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace zarvel::platform {

class AudioSource;

// Mixes every audio source once per frame, exactly the frame's own time of sound, then
// advances each source's clock and ends finished clips. Added on the first source; the
// first one created decides whether the sound card is opened.
class AudioSystem : public EngineSystem {
public:
    static constexpr int kMixRate = 48000;  // frames a second of the mix
    static constexpr int kMixChannels = 2;  // interleaved left, right

    // Whether the mix is heard. Headless runs call SetSoundEnabled(false) before anything
    // plays; they still mix, for their recordings.
    static void SetSoundEnabled(bool enabled) { soundEnabled_ = enabled; }
    static AudioSystem& Ensure();

    AudioSystem();
    int order() const override { return 50; }
    void BeginFrame() override;

    // True when a device plays the sources (the mixer, or the card where OpenAL cannot mix
    // into memory).
    bool hasDevice() const;
    // True when the sound is mixed here frame by frame, so it can be recorded.
    bool mixes() const;
    // True when the player hears the mix (a sound card, sound enabled).
    bool hasSpeakers() const;
    // The sound of the last frame's time, interleaved stereo in -1..1 (1/60 s is 800
    // frames); empty where the sound is not mixed here.
    std::span<const float> mixedBlock() const { return block_; }
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float v);
    // A paused system holds every clock and silences the device sources.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

private:
    friend class AudioSource;
    void Add(AudioSource* s);
    void Remove(AudioSource* s);
    void Mix();

    static inline bool soundEnabled_ = true;
    std::vector<AudioSource*> sources_;
    std::vector<float> block_;
    int64_t mixedFrames_ = -1;  // end of the mix so far, in frames of game time
    float masterVolume_ = 1;
    bool paused_ = false;
};

}  // namespace zarvel::platform
