/*
 * Joins names into one string and splits such a string back by scanning for the separator.
 */
#include "online/NameList.h"

namespace zarvel {

std::string NameList::Export(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ';';
        out += names[i];
    }
    return out;
}

std::vector<std::string> NameList::Import(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    // Ends after the piece with no separator behind it, so empty text gives one empty name and
    // "a;" gives two.
    while (true) {
        size_t end = text.find(';', start);
        names.emplace_back(
            text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

}  // namespace zarvel
