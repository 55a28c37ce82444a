#pragma once
#include <string>
#include <string_view>

namespace zarvel::platform {

// UTF-8 to code points and back. Broken sequences become U+FFFD, so text from outside
// never stops the layout.
class Utf8 {
public:
    static std::u32string Decode(std::string_view s);
    static std::string Encode(std::u32string_view s);
    static void Append(std::string& out, char32_t c);
    // Byte length of s without its last code point.
    static size_t DropLast(std::string_view s);
};

}  // namespace zarvel::platform
