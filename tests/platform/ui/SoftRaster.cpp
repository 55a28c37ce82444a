/*
 * Draws a UI draw list into memory in plain C++, writes it as a PNG and counts pixels that stand
 * out. Draw takes positions in pixels with y upwards but stores the top row first, as PNG expects,
 * and CountInk turns y round again so callers keep one coordinate system. Batches are blended in
 * list order, so later ones lie on top.
 */
#include "SoftRaster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvel::platform {

namespace {
// Twice the signed area of the triangle: positive when p is left of the line from a to b. For
// (0,0), (4,0) and (1,3) it is 12.
float Edge(Vec2 a, Vec2 b, Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

Vec4 Sample(const CpuImage* tex, Vec2 uv) {
    // Without a texture the sample is white, so the vertex colour passes unchanged.
    if (!tex || tex->width == 0) return Vec4(1);
    // Picks the nearest texel: at width 4, 0.6 gives 2, and 1.0 would give 4 but is held at 3.
    int x = std::clamp(int(uv.x * float(tex->width)), 0, tex->width - 1);
    int y = std::clamp(int(uv.y * float(tex->height)), 0, tex->height - 1);
    const uint8_t* p = tex->Pixel(x, y);
    return Vec4(p[0], p[1], p[2], p[3]) / 255.f;
}
}  // namespace

CpuImage SoftRaster::Draw(const DrawList& list, int width, int height, Color clear) {
    CpuImage img(width, height);
    // Blending is done in floats and rounded once at the end, so stacked layers do not add up
    // rounding errors.
    std::vector<Vec4> acc(size_t(width) * size_t(height), clear.ToVec4());
    for (const UiBatch& b : list.batches) {
        int cx0 = 0, cy0 = 0, cx1 = width, cy1 = height;
        // The clip is x, y, width and height; a negative width means no clipping.
        if (b.clip.z >= 0) {
            cx0 = std::max(0, b.clip.x), cy0 = std::max(0, b.clip.y);
            cx1 = std::min(width, b.clip.x + b.clip.z), cy1 = std::min(height, b.clip.y + b.clip.w);
        }
        for (uint32_t i = b.firstIndex; i + 2 < b.firstIndex + b.indexCount; i += 3) {
            const UiVertex& v0 = list.vertices[list.indices[i]];
            const UiVertex& v1 = list.vertices[list.indices[i + 1]];
            const UiVertex& v2 = list.vertices[list.indices[i + 2]];
            float area = Edge(v0.position, v1.position, v2.position);
            // The area is a divisor below, so triangles without one are skipped.
            if (std::abs(area) < 1e-9f) continue;
            Vec2 lo = glm::min(glm::min(v0.position, v1.position), v2.position);
            Vec2 hi = glm::max(glm::max(v0.position, v1.position), v2.position);
            int x0 = std::max(cx0, int(std::floor(lo.x))), x1 = std::min(cx1, int(std::ceil(hi.x)));
            int y0 = std::max(cy0, int(std::floor(lo.y))), y1 = std::min(cy1, int(std::ceil(hi.y)));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                    // Dividing by the signed area makes the weights positive inside for either
                    // winding.
                    float w0 = Edge(v1.position, v2.position, p) / area;
                    float w1 = Edge(v2.position, v0.position, p) / area;
                    float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    Vec2 uv = v0.uv * w0 + v1.uv * w1 + v2.uv * w2;
                    Vec4 col = (v0.color * w0 + v1.color * w1 + v2.color * w2) *
                               Sample(b.texture.get(), uv);
                    Vec4& d = acc[size_t(height - 1 - y) * size_t(width) + size_t(x)];
                    d = Vec4(Vec3(col) * col.a + Vec3(d) * (1 - col.a), 1);
                }
        }
    }
    for (size_t i = 0; i < acc.size(); ++i)
        for (int c = 0; c < 4; ++c)
            img.rgba[i * 4 + size_t(c)] = uint8_t(std::clamp(acc[i][c], 0.f, 1.f) * 255.f + 0.5f);
    return img;
}

bool SoftRaster::WritePng(const CpuImage& img, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // No error handlers are given, so libpng jumps back here on failure, and this branch frees
    // everything.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) png_write_row(png, img.Pixel(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

int SoftRaster::CountInk(const CpuImage& img, int x0, int y0, int x1, int y1) {
    const uint8_t* bg = img.Pixel(0, 0);
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t* p = img.Pixel(x, img.height - 1 - y);
            // Channel differences are summed: 8 in each makes 24 and is ignored, 25 counts.
            // Whatever differs from the corner pixel counts, whichever widget drew it.
            if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 24) ++n;
        }
    return n;
}

}  // namespace zarvel::platform
