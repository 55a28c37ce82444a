#pragma once
#include <string_view>

namespace zarvel {

// Coarse state of a runner, read by the chaser and the crash flow.
enum class StatusHero {
    idle = 0,
    run = 1,
    jump = 2,
    down = 3,
    left = 4,
    right = 5,
    fall = 6,
    fallA = 7,
    fallB = 8,
    fallC = 9,
};

constexpr std::string_view StatusHeroName(StatusHero s) {
    constexpr std::string_view names[] = {"idle",  "run",  "jump",  "down",  "left",
                                          "right", "fall", "fallA", "fallB", "fallC"};
    int i = int(s);
    return i >= 0 && i < 10 ? names[i] : "unknown";
}

}  // namespace zarvel
