#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvel::score {

// Checks of what the game and the browser pages send to the friends service: every
// text is valid UTF-8 without control characters and within its cap, every number
// decimal and in range.
class GraphInput {
public:
    static constexpr size_t kName = 64;
    static constexpr size_t kMessage = 256;
    static constexpr size_t kLink = 512;

    // Valid UTF-8 of at most max bytes; tabs and line feeds only where lines are allowed.
    static bool IsText(std::string_view text, size_t max, bool lines = false);
    // A full name: text of 1..kName bytes that neither starts nor ends with a space.
    static bool IsName(std::string_view name);
    // Empty, or an http or https address of at most kLink bytes.
    static bool IsLink(std::string_view link);
    // Plain decimal digits (no sign, no spaces) with a value in min..max.
    static std::optional<int64_t> Decimal(std::string_view text, int64_t min, int64_t max);
    // N of "user.limit(N)" in a fields list such as "score,user.limit(30)": `fallback`
    // when there is no limit, nothing when it is malformed or outside 1..100.
    static std::optional<int> UserLimit(std::string_view fields, int fallback);
};

}  // namespace zarvel::score
