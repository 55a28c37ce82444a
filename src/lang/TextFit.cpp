/*
 * Runs the engine's text layout without drawing anything and sums up the outcome, so that Fits can
 * compare the figures from Measure with a box.
 */
#include "lang/TextFit.h"

#include "platform/text/TextLayout.h"

namespace zarvel {

using namespace platform;

TextFit::Result TextFit::Measure(std::string_view text, const FontPtr& font, float fontSize,
                                 float boxWidth) {
    Result out;
    // A null font gives zero size, lines and counts, not an error.
    if (!font) return out;
    TextLayoutSettings s;
    s.font = font;
    s.fontSize = fontSize;
    s.width = boxWidth;
    s.wrap = boxWidth > 0;
    s.makeQuads = false;  // measuring only: nothing goes into the glyph atlas
    TextLayoutResult r = TextLayout::Build(text, s);
    out.size = r.size;
    out.lines = int(r.lines.size());
    out.missingGlyphs = r.notdefCount;
    // Faces are compared by address, so a glyph from another Font object counts even if it draws
    // properly.
    for (const auto& g : r.glyphs)
        if (g.font != font.get()) ++out.fallbackGlyphs;
    return out;
}

bool TextFit::Fits(std::string_view text, const FontPtr& font, float fontSize, Vec2 box) {
    Result r = Measure(text, font, fontSize, box.x);
    // Limits are inclusive, and fallback glyphs do not fail the check.
    return r.missingGlyphs == 0 && r.size.x <= box.x && r.size.y <= box.y;
}

}  // namespace zarvel
