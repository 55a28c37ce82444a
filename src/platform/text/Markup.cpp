/*
 * Splits a marked-up string into plain text and coloured ranges. Parse walks the decoded code
 * points once, keeping a stack of open colours, and ParseColor reads the value of an opening tag.
 * Whenever the colour changes, the stretch since the last change is written as a span in the
 * innermost colour, so nested tags give flat, ordered spans. Span positions count code points of
 * the output text, not bytes of the input.
 */
#include "platform/text/Markup.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/text/Utf8.h"

namespace zarvel::platform {

namespace {

constexpr std::array<std::pair<std::string_view, unsigned>, 20> kNamed = {{
    {"green", 0x008000}, {"lime", 0x00ff00},  {"orange", 0xffa500},  {"red", 0xff0000},
    {"blue", 0x0000ff},  {"white", 0xffffff}, {"black", 0x000000},   {"yellow", 0xffff00},
    {"cyan", 0x00ffff},  {"aqua", 0x00ffff},  {"magenta", 0xff00ff}, {"grey", 0x808080},
    {"gray", 0x808080},  {"brown", 0xa52a2a}, {"purple", 0x800080},  {"navy", 0x000080},
    {"teal", 0x008080},  {"olive", 0x808000}, {"silver", 0xc0c0c0},  {"maroon", 0x800000},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool Markup::ParseColor(std::string_view v, Color& out) {
    // Matching quotes around the value are optional: "red" in quotes reads the same as red.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        // Six or eight digits also keep the value within 32 bits.
        if (v.size() != 6 && v.size() != 8) return false;
        unsigned value = 0;
        for (char c : v) {
            int d = HexDigit(c);
            if (d < 0) return false;
            value = value * 16 + unsigned(d);
        }
        if (v.size() == 6)
            out = Color::FromHex(value);
        else
            out = Color::FromHex(value >> 8, float(value & 0xff) / 255.f);
        return true;
    }
    std::string lower;
    for (char c : v) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    for (auto& [name, rgb] : kNamed)
        if (name == lower) {
            out = Color::FromHex(rgb);
            return true;
        }
    return false;
}

Markup::Result Markup::Parse(std::string_view s, bool richText) {
    Result r;
    if (!richText) {
        r.text = Utf8::Decode(s);
        return r;
    }
    std::u32string in = Utf8::Decode(s);
    std::vector<Color> stack;
    r.text.reserve(in.size());
    size_t spanStart = 0;
    // Must run before the stack changes, because the span takes the colour on top. With red around
    // "ab", blue around "cd" and then "ef" in red again, the spans are 0-2 red, 2-4 blue, 4-6 red.
    // Empty stretches give no span.
    auto closeSpan = [&] {
        if (!stack.empty() && r.text.size() > spanStart)
            r.spans.push_back({spanStart, r.text.size(), stack.back()});
        spanStart = r.text.size();
    };
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] == U'<') {
            size_t close = in.find(U'>', i);
            // The limit keeps a stray '<' from being paired with a distant '>'.
            if (close != std::u32string::npos && close - i < 64) {
                std::string tag =
                    Utf8::Encode(std::u32string_view(in).substr(i + 1, close - i - 1));
                Color c;
                if (tag.size() > 6 && tag.compare(0, 6, "color=") == 0 &&
                    ParseColor(std::string_view(tag).substr(6), c)) {
                    closeSpan();
                    stack.push_back(c);
                    i = close + 1;
                    continue;
                }
                // A closing tag with no open colour falls through and is shown as text.
                if (tag == "/color" && !stack.empty()) {
                    closeSpan();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Just one character is consumed, so in "a < b <color=red>" the first '<' is kept as text
        // and the real tag is still found later.
        r.text.push_back(in[i]);
        ++i;
    }
    closeSpan();  // an unclosed tag colours the rest of the text
    return r;
}

}  // namespace zarvel::platform
