#include "platform/text/GlyphAtlas.h"

#include <algorithm>

#include "platform/text/FontImpl.h"

namespace zarvel::platform {

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    return atlas;
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    for (size_t p = 0; p < pages_.size(); ++p) {
        auto& shelves = shelves_[p];
        for (auto& s : shelves) {
            if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= kPageSize) {
                page = int(p), x = s.x, y = s.y;
                s.x += w;
                return true;
            }
        }
        int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
        if (top + h <= kPageSize) {
            shelves.push_back({top, h, w});
            page = int(p), x = 0, y = top;
            return true;
        }
    }
    // Coverage only: the colour is white everywhere, drawn so by the renderer.
    auto img = std::make_shared<CpuImage>(kPageSize, kPageSize, 1);
    pages_.push_back(img);
    shelves_.push_back({{0, h, w}});
    page = int(pages_.size() - 1), x = 0, y = 0;
    return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(const Font& font, uint32_t glyphId, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    uint64_t key = (uint64_t(font.id()) << 40) | (uint64_t(pixelSize) << 24) | (glyphId & 0xffffff);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    Font::Impl& fi = font.impl();
    if (fi.ftPixelSize != pixelSize) {
        FT_Set_Pixel_Sizes(fi.face, 0, FT_UInt(pixelSize));
        fi.ftPixelSize = pixelSize;
    }
    if (FT_Load_Glyph(fi.face, glyphId, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(fi.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        FT_GlyphSlot slot = fi.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        int page = 0, x = 0, y = 0;
        // One pixel of clear border keeps neighbours out of filtered samples.
        if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY &&
            Place(g.width + 2, g.height + 2, page, x, y)) {
            CpuImage& img = *pages_[size_t(page)];
            for (int row = 0; row < g.height; ++row) {
                const unsigned char* src = bm.buffer + row * bm.pitch;
                for (int col = 0; col < g.width; ++col)
                    img.Pixel(x + 1 + col, y + 1 + row)[0] = src[col];
            }
            ++img.version;
            g.page = page;
            float inv = 1.f / float(kPageSize);
            g.uvMin = Vec2(float(x + 1) * inv, float(y + 1) * inv);
            g.uvMax = Vec2(float(x + 1 + g.width) * inv, float(y + 1 + g.height) * inv);
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace zarvel::platform
