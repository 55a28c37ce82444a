#pragma once
// Private to the audio folder: the one OpenAL device and context of the process that
// every source and clip lives on.
#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <span>

namespace zarvel::platform {

class AudioDevice {
public:
    static constexpr int kMixRate = 48000;
    static constexpr int kMixChannels = 2;

    // Opens the mixer once. With speakers false, or when there is no sound card, nothing
    // is heard; the mix is still made for recordings where OpenAL can render it itself.
    // Without any device every source only keeps its own clock.
    static void Open(bool speakers);
    static void Close();
    // The sources play on a device (the mixer, or the card itself as a fallback).
    static bool available();
    // The sources are mixed here frame by frame (Render), at kMixRate in stereo.
    static bool mixes();
    // What is mixed is heard.
    static bool speakers();
    // frames x kMixChannels interleaved floats of the next stretch of the mix; mixes() only.
    static void Render(float* out, int frames);
    // Hands a rendered block to the sound card, when there is one.
    static void Play(std::span<const float> block);
    // Changes whenever a device is opened, so buffers of an older device are never freed
    // on a newer one.
    static uint64_t generation();
};

}  // namespace zarvel::platform
