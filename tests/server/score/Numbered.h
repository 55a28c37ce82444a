#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvel::score::test {

// prefix followed by n: "dev" and 7 give "dev7". Appends rather than concatenates, which
// keeps GCC 12's overlap warning about string insertion quiet.
inline std::string Numbered(std::string_view prefix, int64_t n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

}  // namespace zarvel::score::test
