/*
 * Makes pictures and tones whose content is known in advance, and measures decoded pictures and
 * sound against them. Quadrants and ShowsQuadrants take their colours from the same function, so
 * what is drawn and what is expected stay in agreement. Pixels are compared within a tolerance and
 * sound is averaged over a time window, because lossy coding does not give back exact values.
 */
#include "RecordingSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/recording/VideoFileReader.h"

namespace zarvel::test {
using namespace ::zarvel::platform;

TempDir::TempDir() {
    // mkdtemp writes the chosen name into this buffer, so it has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/zarvel-rec-XXXXXX";
    const char* p = mkdtemp(tmpl);
    path_ = p ? p : "";
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {
// Each pair of colours differs by at least 160 in some channel, far beyond the default tolerance
// of 24, so no pixel can pass for two of them.
constexpr std::array<Rgb8, 4> kPalette = {Rgb8{220, 40, 40}, Rgb8{40, 200, 60}, Rgb8{40, 60, 220},
                                          Rgb8{230, 220, 50}};

// Quadrant 0 top left, 1 top right, 2 bottom left, 3 bottom right.
Rgb8 QuadrantColor(int quadrant, int turn) {
    // turn must not be negative. Quadrant 3 at turn 2 gives 5 % 4 = 1, the green, and turn 4 looks
    // like turn 0 again.
    return kPalette[size_t((quadrant + turn) % 4)];
}
}  // namespace

CpuImage Quadrants(int width, int height, int turn) {
    CpuImage img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb8 c = QuadrantColor((y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0), turn);
            uint8_t* p = img.Pixel(x, y);
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
        }
    return img;
}

::testing::AssertionResult NearColor(const CpuImage& img, int x, int y, Rgb8 want, int tol) {
    // Tested before Pixel is called, so a picture of the wrong size fails with a message instead
    // of being read out of bounds.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " outside " << img.width << "x" << img.height;
    const uint8_t* p = img.Pixel(x, y);
    if (std::abs(p[0] - want.r) <= tol && std::abs(p[1] - want.g) <= tol &&
        std::abs(p[2] - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << x << "," << y << " is (" << int(p[0]) << "," << int(p[1]) << ","
           << int(p[2]) << "), want (" << want.r << "," << want.g << "," << want.b << ") +-" << tol;
}

::testing::AssertionResult ShowsQuadrants(const CpuImage& img, int turn, int tol) {
    for (int q = 0; q < 4; ++q) {
        // In a 160 x 96 picture quadrant 3 is sampled at 120,72, well away from the borders where
        // compression mixes the colours.
        int x = (q % 2 ? 3 : 1) * img.width / 4, y = (q / 2 ? 3 : 1) * img.height / 4;
        if (auto r = NearColor(img, x, y, QuadrantColor(q, turn), tol); !r)
            return r << " (quadrant " << q << " of turn " << turn << ")";
    }
    return ::testing::AssertionSuccess();
}

double DecodedAudio::Rms(size_t c, double from, double to) const {
    const auto& s = channels.at(c);
    size_t a = std::min(s.size(), size_t(from * rate)), b = std::min(s.size(), size_t(to * rate));
    // A window wholly past the end gives 0, which a check for silence would accept, so the length
    // needs a check of its own.
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(b - a));
}

bool DecodeAudio(const std::string& path, DecodedAudio* out, std::string* error) {
    std::vector<float> interleaved;
    VideoInfo info;
    if (!VideoFileReader::DecodeSound(path, 600, &interleaved, &info, error)) return false;
    DecodedAudio a;
    a.rate = info.audioRate;
    a.channels.resize(size_t(info.audioChannels));
    const size_t n = a.channels.size();
    for (size_t i = 0; i < interleaved.size(); ++i) a.channels[i % n].push_back(interleaved[i]);
    *out = std::move(a);
    return true;
}

// The sine is taken at first + i, so chunks made one after another join without a jump. At 440 Hz
// a chunk of 800 samples at rate 48000 holds 7 1/3 cycles; starting each one at phase 0 would
// click.
std::vector<float> LeftTone(size_t first, size_t frames, int rate, double freq, float amp) {
    std::vector<float> out(frames * 2, 0.0f);
    for (size_t i = 0; i < frames; ++i)
        out[i * 2] = amp * float(std::sin(2 * M_PI * freq * double(first + i) / rate));
    return out;
}

}  // namespace zarvel::test
