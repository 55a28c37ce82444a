#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/text/Font.h"

namespace zarvel::platform {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };
// Paragraph direction: Auto takes it from the first strong letter (Arabic: right to left).
enum class TextDirection { Auto, LeftToRight, RightToLeft };

struct TextLayoutSettings {
    FontPtr font;
    float fontSize = 24;  // canvas units
    float width = 0;      // box width; 0: no wrapping
    float height = 0;     // box height, for vertical alignment
    bool wrap = true;
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    float lineSpacing = 1;
    bool richText = true;
    TextDirection direction = TextDirection::Auto;
    float pixelScale = 1;   // screen pixels per canvas unit: glyphs are drawn at that size
    bool makeQuads = true;  // false: measure only, draw no glyphs into the atlas
    bool operator==(const TextLayoutSettings&) const = default;
};

// A text shaped (HarfBuzz), ordered (FriBidi), broken into lines and placed in its box.
// Coordinates are canvas units from the top left of the box, y up (so lines go below 0).
struct TextLayoutResult {
    struct Glyph {
        uint32_t id = 0;  // glyph index in its font
        const Font* font = nullptr;
        uint32_t cluster = 0;  // first code point of the plain text it draws
        int line = 0;
        Vec2 pen{0};  // origin on the baseline
        float advance = 0;
    };
    struct Quad {
        Vec2 min{0}, max{0};
        Vec2 uvMin{0}, uvMax{0};  // uv (0,0) is the first pixel row of the atlas page
        int page = 0;
        int color = -1;  // index into colors, -1: the text's own colour
    };
    struct Line {
        size_t begin = 0, end = 0;  // code points of the plain text, trailing spaces excluded
        bool rtl = false;           // the paragraph reads right to left
        float width = 0;
    };

    std::u32string text;  // the plain text, mark-up removed
    std::vector<Glyph> glyphs;
    std::vector<Quad> quads;
    std::vector<Line> lines;
    std::vector<Color> colors;
    std::vector<FontPtr> fonts;  // keeps the faces of the glyphs alive
    Vec2 size{0};                // width of the widest line, height of all lines
    int notdefCount = 0;
};

class TextLayout {
public:
    static TextLayoutResult Build(std::string_view utf8, const TextLayoutSettings& settings);
};

}  // namespace zarvel::platform
