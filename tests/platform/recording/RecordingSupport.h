#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/CpuImage.h"

namespace zarvel::test {
using namespace ::zarvel::platform;

// A folder of its own under /tmp, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct Rgb8 {
    int r, g, b;
};

// Four flat quadrants whose colours turn by one place per `turn`, so a decoded frame tells
// which part of the recording it came from and whether it is upside down or mirrored.
CpuImage Quadrants(int width, int height, int turn);
// Whether every quadrant's centre shows the colours of Quadrants(turn), within tol.
::testing::AssertionResult ShowsQuadrants(const CpuImage& img, int turn, int tol = 24);
::testing::AssertionResult NearColor(const CpuImage& img, int x, int y, Rgb8 want, int tol = 24);

// The sound track of a file, decoded: one vector of samples per channel.
struct DecodedAudio {
    int rate = 0;
    std::vector<std::vector<float>> channels;
    double seconds() const { return channels.empty() ? 0 : double(channels[0].size()) / rate; }
    // Root mean square of channel c between two times.
    double Rms(size_t c, double from, double to) const;
};
bool DecodeAudio(const std::string& path, DecodedAudio* out, std::string* error);

// Interleaved stereo: a sine of freq Hz and amplitude amp on the left, silence on the right,
// `frames` samples from sample index `first`.
std::vector<float> LeftTone(size_t first, size_t frames, int rate, double freq, float amp);

}  // namespace zarvel::test
