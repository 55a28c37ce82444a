/*
 * Checks incoming text and numbers without keeping any state. IsText is the ground for names and
 * links, which add their own rules, and Decimal does the same for UserLimit. Lengths are counted
 * in bytes, so a name of accented letters reaches its cap sooner.
 */
#include "GraphInput.h"

namespace zarvel::score {

bool GraphInput::IsText(std::string_view text, size_t max, bool lines) {
    if (text.size() > max) return false;
    for (size_t i = 0; i < text.size();) {
        const auto c = uint8_t(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && !(lines && (c == '\n' || c == '\t'))) || c == 0x7F) return false;
            ++i;
            continue;
        }
        // The length of the sequence, and the smallest code point it may carry.
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        // n is 0 for a stray continuation byte and for 0xC0 and 0xC1, which start only overlong
        // forms. The length must be checked before the loop reads ahead.
        if (n == 0 || c > 0xF4 || i + n > text.size()) return false;
        // The mask keeps the lead byte's payload: E2 82 AC starts as 0x2, becomes 0x82, then
        // 0x20AC.
        uint32_t cp = c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto d = uint8_t(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, values past the end of Unicode, surrogates and the control
        // characters 0x80..0x9F.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0))
            return false;
        i += n;
    }
    return true;
}

bool GraphInput::IsName(std::string_view name) {
    return !name.empty() && IsText(name, kName) && name.front() != ' ' && name.back() != ' ';
}

bool GraphInput::IsLink(std::string_view link) {
    return link.empty() || (IsText(link, kLink) && link.find(' ') == std::string_view::npos &&
                            (link.starts_with("http://") || link.starts_with("https://")));
}

std::optional<int64_t> GraphInput::Decimal(std::string_view text, int64_t min, int64_t max) {
    // Eighteen digits always fit in int64_t, so the sum below cannot overflow. Leading zeros are
    // accepted.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::optional<int> GraphInput::UserLimit(std::string_view fields, int fallback) {
    constexpr std::string_view kOpen = "user.limit(";
    const size_t at = fields.find(kOpen);
    if (at == std::string_view::npos) return fallback;
    // In "score,user.limit(30)" the match is at 6, so start is 17, close is 19 and "30" goes to
    // Decimal.
    const size_t start = at + kOpen.size();
    const size_t close = fields.find(')', start);
    if (close == std::string_view::npos) return std::nullopt;
    const auto n = Decimal(fields.substr(start, close - start), 1, 100);
    if (!n) return std::nullopt;
    return int(*n);
}

}  // namespace zarvel::score
