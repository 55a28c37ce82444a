/*
 * Turns the service's text records into Mission and Challenge values and refuses a whole record
 * when a field it reads is unusable. Split cuts the fields, Number converts the plain decimals and
 * Letters divides the challenge word; bad input comes back as nullopt.
 */
#include "state/MissionRecords.h"

#include <algorithm>
#include <charconv>

namespace zarvel {

std::vector<std::string> MissionRecords::Split(std::string_view text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        // Empty pieces are kept: ";;" gives three fields and an empty text gives one. The exact
        // field counts below rely on this.
        out.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

std::vector<std::string> MissionRecords::Letters(std::string_view word) {
    std::vector<std::string> out;
    for (size_t i = 0; i < word.size();) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(word[i]);
        // In UTF-8 the lead byte tells the length, so the bytes 0xC3 0xA9 stay together as one
        // letter.
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        // A character cut off at the end takes what is left, so i never passes the end.
        n = std::min(n, word.size() - i);
        out.emplace_back(word.substr(i, n));
        i += n;
    }
    return out;
}

std::optional<int> MissionRecords::Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars would accept a leading minus. Refusing it here keeps results from being negative,
    // which the size_t cast in ParseMission needs.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // 2147483648 passes the digit test but does not fit an int; from_chars reports that in ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<MissionRecords::Mission> MissionRecords::ParseMission(std::string_view record,
                                                                    size_t itemKinds) {
    const auto f = Split(record, ';');
    if (f.size() != 6) return std::nullopt;
    auto item = Number(f[2]), total = Number(f[3]), kind = Number(f[4]), value = Number(f[5]);
    if (!item || !total || !kind || !value) return std::nullopt;
    if ((itemKinds > 0 && size_t(*item) >= itemKinds) || *total < 1 || *kind >= kRewardKinds)
        return std::nullopt;
    return Mission{*item, *total, *kind, *value};
}

std::optional<MissionRecords::Challenge> MissionRecords::ParseChallenge(std::string_view record) {
    const auto f = Split(record, ';');
    if (f.size() != 5 || f[2].empty()) return std::nullopt;
    auto kind = Number(f[3]);
    const auto range = Split(f[4], ',');
    if (!kind || *kind >= kRewardKinds || range.size() != 2) return std::nullopt;
    auto lo = Number(range[0]), hi = Number(range[1]);
    if (!lo || !hi) return std::nullopt;
    return Challenge{Letters(f[2]), *kind, *lo, *hi};
}

}  // namespace zarvel
