/*
 * Draws white discs and rounded squares into images whose alpha holds the edge coverage, and keeps
 * each finished sprite in a map keyed by its clamped size.
 */
#include "platform/ui/UiShapes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zarvel::platform {

namespace {
// Coverage of a pixel by a disc of radius r centred at c, from 4 x 4 samples.
uint8_t DiscCoverage(float px, float py, Vec2 c, float r) {
    // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis. With 8 of the 16 inside,
    // alpha is 8 * 255 / 16 = 127.
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            float x = px + (float(sx) + 0.5f) / 4, y = py + (float(sy) + 0.5f) / 4;
            if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r) ++inside;
        }
    return uint8_t(inside * 255 / 16);
}

std::shared_ptr<CpuImage> WhiteImage(int w, int h) {
    auto img = std::make_shared<CpuImage>(w, h);
    // Colour alone is set here; the callers write alpha for each pixel.
    for (size_t i = 0; i < img->rgba.size(); i += 4)
        img->rgba[i] = img->rgba[i + 1] = img->rgba[i + 2] = 255;
    return img;
}
}  // namespace

Sprite UiShapes::RoundedRect(int radius) {
    // Clamped before the lookup, so a radius of 0 shares the entry of 1.
    radius = std::clamp(radius, 1, 256);
    static std::map<int, Sprite> cache;
    if (auto it = cache.find(radius); it != cache.end()) return it->second;
    // A radius of 8 gives 18 x 18 pixels with corner centres at 8 and 10, leaving columns and rows
    // 8 and 9 to stretch.
    int size = radius * 2 + 2;  // two middle pixels stretch
    auto img = WhiteImage(size, size);
    float r = float(radius);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Nearest corner centre; pixels between the corners are fully inside.
            float cx = x < radius ? r : (x >= size - radius ? float(size) - r : float(x) + 0.5f);
            float cy = y < radius ? r : (y >= size - radius ? float(size) - r : float(y) + 0.5f);
            img->Pixel(x, y)[3] = DiscCoverage(float(x), float(y), Vec2(cx, cy), r);
        }
    img->version = 1;
    Sprite s(img);
    // The border equals the radius on all four sides, so slicing keeps the round corners out of
    // the stretched middle.
    s.border = Vec4(r);
    cache[radius] = s;
    return s;
}

Sprite UiShapes::Circle(int diameter) {
    diameter = std::clamp(diameter, 2, 512);
    static std::map<int, Sprite> cache;
    if (auto it = cache.find(diameter); it != cache.end()) return it->second;
    auto img = WhiteImage(diameter, diameter);
    float r = float(diameter) / 2;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x)
            img->Pixel(x, y)[3] = DiscCoverage(float(x), float(y), Vec2(r), r);
    img->version = 1;
    Sprite s(img);
    cache[diameter] = s;
    return s;
}

}  // namespace zarvel::platform
