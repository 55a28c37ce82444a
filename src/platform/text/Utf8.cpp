/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls.
 */
#include "platform/text/Utf8.h"

namespace zarvel::platform {

std::u32string Utf8::Decode(std::string_view s) {
    std::u32string out;
    // Each pass takes at least one byte and adds one code point, so the byte count is enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length; 0 marks a stray continuation byte or an invalid lead.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        bool ok = len > 0 && i + size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((n & 0xc0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3f);
        }
        // Rejects overlong forms (C0 80 would give 0), surrogates and values past U+10FFFF.
        if (ok && ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
                   c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)))
            ok = false;
        if (!ok) {
            // Only one byte is skipped, so a good character right after the damage survives; a
            // cut-off E2 82 gives two U+FFFD.
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(c);
        i += size_t(len);
    }
    return out;
}

void Utf8::Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xc0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC, from 4, 6 and 6 bits.
        out.push_back(char(0xe0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(char(0x80 | (c & 0x3f)));
    } else {
        out.push_back(char(0xf0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(char(0x80 | (c & 0x3f)));
    }
}

std::string Utf8::Encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) Append(out, c);
    return out;
}

size_t Utf8::DropLast(std::string_view s) {
    if (s.empty()) return 0;
    // Steps back over continuation bytes to the lead: for 61 C3 A9, i goes from 2 to 1.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80) --i;
    return i;
}

}  // namespace zarvel::platform
