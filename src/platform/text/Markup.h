#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace zarvel::platform {

// Colour mark-up of the game's texts: <color=NAME> or <color=#rrggbb[aa]> ... </color>,
// nested. Anything else that starts with '<' stays as text, so a broken tag is shown
// rather than swallowed. Text from players is taken as plain text, never parsed.
class Markup {
public:
    struct Span {
        size_t begin = 0, end = 0;  // code point range of the plain text
        Color color;
    };
    struct Result {
        std::u32string text;      // what is shown
        std::vector<Span> spans;  // coloured parts, in order, not overlapping
    };

    static Result Parse(std::string_view utf8, bool richText = true);
    // "green", "orange", "lime", other common names, "#rgb"-style hex of 6 or 8 digits.
    static bool ParseColor(std::string_view value, Color& out);
};

}  // namespace zarvel::platform
