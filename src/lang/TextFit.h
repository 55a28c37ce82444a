#pragma once
#include <string_view>

#include "platform/core/Math.h"
#include "platform/text/Font.h"

namespace zarvel {

// How one of the table's texts lays out with the engine's text layout (mark-up, shaping,
// bidi, line breaks as on screen): the size it takes and whether any character would be
// drawn as a missing-glyph box. For checks that every language's texts fit their boxes
// and draw with their own fonts.
class TextFit {
public:
    struct Result {
        platform::Vec2 size{0};  // widest line, height of all lines, in canvas units
        int lines = 0;
        int missingGlyphs = 0;   // characters no installed font can draw: shown as boxes
        int fallbackGlyphs = 0;  // glyphs drawn with another face than the one asked for
    };

    // boxWidth 0: no wrapping, lines break only at "\n".
    static Result Measure(std::string_view text, const platform::FontPtr& font, float fontSize,
                          float boxWidth = 0);
    // The text wraps within box.x and its lines take at most box.y.
    static bool Fits(std::string_view text, const platform::FontPtr& font, float fontSize,
                     platform::Vec2 box);
};

}  // namespace zarvel
