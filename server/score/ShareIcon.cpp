/*
 * Draws the icon pixel by pixel from distances, with no image file to load. For each pixel centre
 * Png measures how far it lies from the tile's edge and from the three bars of the "Z", then
 * blends sky, outline and gold in that order. The tile's coverage becomes the alpha channel, and
 * PngEncoder packs the buffer.
 */
#include "ShareIcon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "PngEncoder.h"

namespace zarvel::score {
namespace {

struct Rgb {
    float r, g, b;
};

constexpr Rgb kSkyTop{0x29 / 255.f, 0xb6 / 255.f, 0xf6 / 255.f};
constexpr Rgb kSkyBottom{0x5e / 255.f, 0x35 / 255.f, 0xb1 / 255.f};
constexpr Rgb kGold{0xff / 255.f, 0xca / 255.f, 0x28 / 255.f};
constexpr Rgb kOutline{0x26 / 255.f, 0x32 / 255.f, 0x38 / 255.f};

float Segment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Clamping keeps the nearest point between the two ends, which rounds the bars' tips. The ends
    // must differ, or this divides by zero.
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Distance from the edge of a rounded square (negative inside).
float RoundedSquare(float px, float py, float half, float radius) {
    const float qx = std::abs(px) - half + radius, qy = std::abs(py) - half + radius;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) -
           radius;
}

// A ramp one pixel wide, centred on the edge: -0.5 or less gives 1, 0 gives 0.5, and 0.5 or more
// gives 0.
float Coverage(float distance) {
    return std::clamp(0.5f - distance, 0.f, 1.f);
}

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

std::string ShareIcon::Png() {
    const int n = kSize;
    std::vector<unsigned char> pixels(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float tile = RoundedSquare(px - n / 2.f, py - n / 2.f, n / 2.f - 2, 26);
            const float z =
                std::min({Segment(px, py, 38, 38, 90, 38), Segment(px, py, 90, 38, 38, 90),
                          Segment(px, py, 38, 90, 90, 90)});
            Rgb c = Mix(kSkyTop, kSkyBottom, py / n);
            c = Mix(c, kOutline, Coverage(z - 14));
            // Gold reaches 9 pixels from the bars' centre lines, leaving the outline visible from
            // 9 to 14; in the reverse order the outline would cover the gold.
            c = Mix(c, kGold, Coverage(z - 9));
            unsigned char* p = &pixels[(size_t(y) * n + x) * 4];
            p[0] = (unsigned char)std::lround(c.r * 255);
            p[1] = (unsigned char)std::lround(c.g * 255);
            p[2] = (unsigned char)std::lround(c.b * 255);
            p[3] = (unsigned char)std::lround(Coverage(tile) * 255);
        }

    return PngEncoder::Rgba(n, n, pixels);
}

}  // namespace zarvel::score
