#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zarvel {

// A state of the registry with a few named values, held as an enum and compared as one
// (Modules::gameGuide == GameGuide::YES). Its saved and dumped form is one text per value,
// as the preferences have always held it; a text that names no value reads as the
// spelling's kOther, which is how the game has always treated it.
//
// A Spelling gives the enum `Value` (0, 1, ...), `kTexts` (the text of each value, in value
// order) and `kOther`.
template <class Spelling>
class SpelledState : public Spelling {
public:
    using Value = typename Spelling::Value;

    constexpr SpelledState(Value v) : value_(v) {}
    // From the saved text.
    constexpr SpelledState(std::string_view text) : value_(FromText(text)) {}
    constexpr SpelledState(const char* text) : SpelledState(std::string_view(text ? text : "")) {}
    SpelledState(const std::string& text) : SpelledState(std::string_view(text)) {}

    constexpr Value value() const { return value_; }
    // The saved and dumped text of the value.
    constexpr std::string_view Text() const { return Spelling::kTexts[size_t(value_)]; }

    friend constexpr bool operator==(SpelledState a, SpelledState b) {
        return a.value_ == b.value_;
    }
    friend std::ostream& operator<<(std::ostream& os, SpelledState s) { return os << s.Text(); }

private:
    static constexpr Value FromText(std::string_view text) {
        for (size_t i = 0; i < Spelling::kTexts.size(); ++i)
            if (Spelling::kTexts[i] == text) return Value(i);
        return Spelling::kOther;
    }
    Value value_;
};

// Whether the first-run guide is still to be played (saved as "YES") or is over ("NO").
struct GameGuideSpelling {
    enum Value : uint8_t { NO, YES };
    static constexpr std::array<std::string_view, 2> kTexts = {"NO", "YES"};
    static constexpr Value kOther = NO;
};
using GameGuide = SpelledState<GameGuideSpelling>;

// Whether the bonus for the first social-network login was paid ("Yes") or not ("No").
struct BonusFacebookSpelling {
    enum Value : uint8_t { No, Yes };
    static constexpr std::array<std::string_view, 2> kTexts = {"No", "Yes"};
    static constexpr Value kOther = No;
};
using BonusFacebook = SpelledState<BonusFacebookSpelling>;

// What the rewarded video being watched pays: hoverboards, keys, or the run's coins
// doubled (paid by the rankings page itself).
struct ItemBonusViewAdsSpelling {
    enum Value : uint8_t { Skis, Key, DoubleCoins };
    static constexpr std::array<std::string_view, 3> kTexts = {"Skis", "Key", "DoubleCoins"};
    static constexpr Value kOther = DoubleCoins;
};
using ItemBonusViewAds = SpelledState<ItemBonusViewAdsSpelling>;

}  // namespace zarvel
