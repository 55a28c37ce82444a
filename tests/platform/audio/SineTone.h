#pragma once
// Test sounds: a pure tone is easy to find again in a mix by its level and pitch.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/assets/WavFile.h"

namespace zarvel::test {

// Mono 16-bit samples of a sine: `seconds` of `hz` at amplitude amp (0..1).
inline std::vector<int16_t> SineSamples(double hz, double seconds, float amp, int rate) {
    std::vector<int16_t> pcm(size_t(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(32767 * amp * std::sin(2 * M_PI * hz * double(i) / rate)));
    return pcm;
}

// The same as a WAV in memory, ready for AudioClip::FromWav.
inline platform::WavFile SineWav(double hz, double seconds, float amp, int rate) {
    platform::WavFile w;
    w.channels = 1;
    w.sampleRate = rate;
    w.bitsPerSample = 16;
    for (int16_t v : SineSamples(hz, seconds, amp, rate)) {
        w.pcm.push_back(uint8_t(uint16_t(v) & 0xff));
        w.pcm.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return w;
}

}  // namespace zarvel::test
