/*
 * Copies text into a new string byte by byte, replacing the five markup characters with
 * references.
 */
#include "MarkupEscape.h"

namespace zarvel::score {

std::string MarkupEscape::Text(std::string_view text, std::string_view apostrophe) {
    std::string out;
    out.reserve(text.size());
    // A single pass does not escape the ampersand of a reference it has just written, but text
    // that arrives escaped is escaped again: "&lt;" becomes "&amp;lt;".
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += apostrophe;
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace zarvel::score
