#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zarvel {

// Whether the first-run guide is still to be played (YES) or is over (NO). The game's code
// compares the values; the saved and dumped form is the text "YES" or "NO", and any other
// saved text reads as NO, as it always did.
class GameGuide {
public:
    enum Value : uint8_t { NO, YES };

    constexpr GameGuide(Value v = YES) : value_(v) {}
    // From the saved text.
    GameGuide(std::string_view stored) : value_(stored == "YES" ? YES : NO) {}
    GameGuide(const char* stored) : GameGuide(std::string_view(stored ? stored : "")) {}
    GameGuide(const std::string& stored) : GameGuide(std::string_view(stored)) {}

    constexpr Value value() const { return value_; }
    // The saved text: "YES" or "NO".
    constexpr std::string_view Stored() const { return value_ == YES ? "YES" : "NO"; }

    friend constexpr bool operator==(GameGuide a, GameGuide b) { return a.value_ == b.value_; }
    friend std::ostream& operator<<(std::ostream& os, GameGuide g) { return os << g.Stored(); }

private:
    Value value_;
};

}  // namespace zarvel
