#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"
#include "platform/text/Font.h"

namespace zarvel::platform {

// Glyph pictures drawn by FreeType, packed into coverage pages (white pixels whose alpha is
// the coverage, one byte a pixel); texts tint them with their vertex colour. Pages only grow, and each page's
// version moves whenever a glyph is added to it.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPixelSize = 256;

    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space)
        int left = 0;   // bitmap offset from the pen, pixels, x right
        int top = 0;    // bitmap top above the baseline, pixels
        int width = 0, height = 0;
        Vec2 uvMin{0}, uvMax{0};
    };

    static GlyphAtlas& Shared();

    const Glyph& Get(const Font& font, uint32_t glyphId, int pixelSize);
    const std::vector<std::shared_ptr<CpuImage>>& pages() const { return pages_; }
    size_t glyphCount() const { return glyphs_.size(); }

private:
    bool Place(int w, int h, int& page, int& x, int& y);

    struct Shelf {
        int y, height, x;
    };
    std::vector<std::shared_ptr<CpuImage>> pages_;
    std::vector<std::vector<Shelf>> shelves_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

}  // namespace zarvel::platform
