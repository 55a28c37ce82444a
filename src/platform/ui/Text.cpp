#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/GlyphAtlas.h"

namespace zarvel::platform {

const TextLayoutResult& Text::LayoutFor(const UiRect& rect, float pixelScale) {
    if (!font) font = FontLibrary::ForLanguage(0).headings;
    TextLayoutSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.width = rect.size.x;
    s.height = rect.size.y;
    s.wrap = wrap;
    s.alignH = alignH;
    s.alignV = alignV;
    s.lineSpacing = lineSpacing;
    s.richText = richText;
    s.direction = direction;
    s.pixelScale = pixelScale;
    bool same = cached_ && text == cachedText_ && bestFit == cachedBestFit_;
    if (same && bestFit) {
        // After best fit, the cached settings hold the shrunken size, which would never equal the
        // requested one. The size is therefore left out of this comparison and the request is
        // checked against cachedMaxSize_ instead.
        TextLayoutSettings was = cachedSettings_;
        was.fontSize = s.fontSize;
        same = was == s && cachedMinSize_ == minSize && cachedMaxSize_ == fontSize;
    } else if (same) {
        same = s == cachedSettings_;
    }
    if (same) return layout_;
    if (bestFit && fontSize > minSize && minSize > 0) {
        // The largest whole size that fits, found by halving; only the last one is drawn.
        auto fits = [&](float size) {
            TextLayoutSettings m = s;
            m.fontSize = size;
            m.makeQuads = false;
            Vec2 need = TextLayout::Build(text, m).size;
            return need.y <= rect.size.y + 0.5f && need.x <= rect.size.x + 0.5f;
        };
        int lo = int(std::ceil(minSize)), hi = int(std::floor(fontSize));
        if (!fits(float(hi))) {
            while (lo < hi) {
                // Rounding up guarantees progress: with lo 20 and hi 21 it tries 21, whereas
                // rounding down would try 20 forever. From 10 to 24 with 17 the largest fit, it
                // tries 17, 21, 19 and 18, then stops at 17. The lower bound itself isn't tested,
                // so it is used even if the text still doesn't fit.
                int mid = (lo + hi + 1) / 2;
                if (fits(float(mid)))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            s.fontSize = float(lo);
        }
    }
    layout_ = TextLayout::Build(text, s);
    cachedSettings_ = s;
    cachedText_ = text;
    cachedBestFit_ = bestFit;
    cachedMinSize_ = minSize;
    cachedMaxSize_ = fontSize;
    cached_ = true;
    return layout_;
}

const TextLayoutResult& Text::layout() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    UiRect r = rt ? rt->rect() : UiRect{};
    Canvas* c = rt ? rt->canvas() : nullptr;
    return LayoutFor(r, c ? c->scaleFactor() : 1);
}

namespace {

float Luminance(const Color& c) {
    auto lin = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

}  // namespace

Color Text::ReadableMarkup(const Color& marked, const Color& own) {
    const float ownLum = Luminance(own);
    // Light text: keep marked colours at least this bright; dark text: at most this.
    constexpr float kMinOnDark = 0.3f, kMaxOnLight = 0.12f;
    Color c = marked;
    if (ownLum >= 0.4f) {
        for (float t = 0.05f; Luminance(c) < kMinOnDark && t <= 1.001f; t += 0.05f)
            c = Color{marked.r + (1 - marked.r) * t, marked.g + (1 - marked.g) * t,
                      marked.b + (1 - marked.b) * t, marked.a};
    } else if (ownLum <= 0.1f) {
        for (float t = 0.05f; Luminance(c) > kMaxOnLight && t <= 1.001f; t += 0.05f)
            c = Color{marked.r * (1 - t), marked.g * (1 - t), marked.b * (1 - t), marked.a};
    }
    return c;
}

// With bestFit on, the layout has already been shrunk, so true means the text was too big even
// then. The half-unit slack matches the one in the fitting test.
bool Text::Overflows() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt || text.empty()) return false;
    const UiRect r = rt->rect();
    const Vec2 need = layout().size;
    return need.x > r.size.x + 0.5f || need.y > r.size.y + 0.5f;
}

void Text::Populate(UiMesh& mesh, const Canvas::Node& node) {
    const UiRect& r = node.frame.rect;
    const TextLayoutResult& lay = LayoutFor(r, node.canvasScale);
    if (lay.quads.empty()) return;
    Vec4 base = VertexColor(color, node.alpha);
    std::vector<Vec4> marked;
    marked.reserve(lay.colors.size());
    for (const Color& marks : lay.colors) {
        const Color c = ReadableMarkup(marks, color);
        marked.push_back(Vec4(c.r, c.g, c.b, c.a * color.a) * tint.ToVec4() *
                         Vec4(1, 1, 1, node.alpha));
    }
    const auto& pages = GlyphAtlas::Shared().pages();
    Vec2 origin(r.min.x, r.max().y);  // layouts are placed from the top left corner
    for (const auto& q : lay.quads) {
        if (q.page < 0 || size_t(q.page) >= pages.size()) continue;
        Vec4 col = q.color >= 0 ? marked[size_t(q.color)] : base;
        mesh.AddQuad(pages[size_t(q.page)], origin + q.min, origin + q.max, q.uvMin, q.uvMax, col);
    }
}

}  // namespace zarvel::platform
