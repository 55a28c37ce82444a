#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvel {

// The mission and challenge records the web service hands out, as text with fields
// separated by ";". Fields 0 and 1 belong to the service; the game reads the rest.
class MissionRecords {
public:
    static constexpr int kRewardKinds = 5;

    struct Mission {
        int item = 0;        // index into Modules::listMissions
        int total = 0;       // items to collect
        int bonusKind = 0;   // reward kind
        int bonusValue = 0;  // reward amount
    };
    struct Challenge {
        std::vector<std::string> letters;  // one character of the word each
        int bonusKind = 0;
        int bonusMin = 0, bonusMax = 0;  // the amount is drawn from min up to max
    };

    // Null unless the text has exactly 6 fields whose numbers the game can use: an item
    // kind that exists (any when itemKinds is 0), at least one item, a known reward kind
    // and a reward that is not negative.
    static std::optional<Mission> ParseMission(std::string_view record, size_t itemKinds);
    // Null unless exactly 5 fields, a word of at least one letter, a known reward kind and
    // a range "min,max" of amounts that are not negative.
    static std::optional<Challenge> ParseChallenge(std::string_view record);

    static std::vector<std::string> Split(std::string_view text, char separator);
    // The characters of a word, multi-byte ones kept whole.
    static std::vector<std::string> Letters(std::string_view word);
    // A plain decimal (digits only, fits an int).
    static std::optional<int> Number(std::string_view text);
};

}  // namespace zarvel
