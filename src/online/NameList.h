#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// The room's member names on the wire: joined by ";" with nothing after the last. Names
// are not escaped, so a name holding ";" reads back as two.
class NameList {
public:
    static std::string Export(const std::vector<std::string>& names);
    // Keeps empty pieces: "a;;b" is three names.
    static std::vector<std::string> Import(std::string_view text);
};

}  // namespace zarvel
