#pragma once
#include <string_view>

namespace zarvel {

// The kinds of pickup and power-up, shared by the track, the pickups, the power-ups, the
// shop and the missions.
enum class TypeItems {
    coin = 0,
    key = 1,
    sneaker = 2,
    magnet = 3,
    jetpack = 4,
    trampoline = 5,
    xpoint = 6,
    hoverboard = 7,
    scoreBooster = 8,
    headStart = 9,
    mysteryBox = 10,
    hoverbike = 11,
    balloon = 12,
    missions = 13,
    challenge = 14,
    nextGate = 15,
    roadBonus = 16,
    boxBonus = 17,
    startTunner = 18,
    endTunner = 19,
};

inline constexpr std::string_view kTypeItemsNames[] = {
    "coin",       "key",       "sneaker",    "magnet",       "jetpack",
    "trampoline", "xpoint",    "hoverboard", "scoreBooster", "headStart",
    "mysteryBox", "hoverbike", "balloon",    "missions",     "challenge",
    "nextGate",   "roadBonus", "boxBonus",   "startTunner",  "endTunner"};

constexpr std::string_view TypeItemsName(TypeItems t) {
    return kTypeItemsNames[int(t)];
}

}  // namespace zarvel
