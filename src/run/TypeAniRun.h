/*
 * Names the clips of a runner by number and gives two helpers on those numbers: a range test and a
 * lookup of the printable name. The numeric order carries meaning, because callers can test a
 * whole group of clips with one pair of bounds. The enum, the count and the name table therefore
 * have to change together, and a clip inserted in the middle moves the number of each one after
 * it.
 */
#pragma once
#include <string_view>

namespace zarvel {

// The kind of clip a runner plays. The order matters: ranges of it group the run loops
// (2-10), the jumps (12-19) and the jumps with the falls (12-26).
enum class TypeAniRun {
    none = 0,
    idleMenu,
    runNormal,  // 2
    runMagnet,
    runSkis,
    runSkisMagnet,
    runRocket,
    runRocketMagnet,
    runCable,
    runCableMagnet,
    runJumper,
    // Sits at 11, between the groups, so neither the run-loop range 2-10 nor the jump range 12-19
    // takes it in.
    runBonus,    // 11
    jumpNormal,  // 12
    jumpPower,
    jumpMagnet,
    jumpMagnetPower,
    jumpSkis,
    jumpSkisPower,
    jumpSkisMagnet,
    jumpSkisMagnetPower,  // 19
    fallNormal,           // 20
    fallMagnet,
    fallSkis,
    fallSkisMagnet,
    fallRocket,
    fallCable,
    fallJumper,      // 26
    // Left and right moves list the same eight variants in the same order, so a right move is its
    // left twin plus 8: moveNormalLeft 27 gives moveNormalRight 35.
    moveNormalLeft,  // 27
    moveMagnetLeft,
    moveSkisLeft,
    moveSkisMagnetLeft,
    moveRocketLeft,
    moveRocketMagnetLeft,
    moveCableLeft,
    moveCableMagnetLeft,
    moveNormalRight,  // 35
    moveMagnetRight,
    moveSkisRight,
    moveSkisMagnetRight,
    moveRocketRight,
    moveRocketMagnetRight,
    moveCableRight,
    moveCableMagnetRight,
    downNormal,  // 43
    downMagnet,
    downSkis,
    downSkisMagnet,
    callSkis,   // 47
    balloonUp,  // 48
    balloonDown,
    balloonDriver,
    seeSideLeft,  // 51
    seeSideRight,
    wallLeftSkis,  // 53
    wallRightSkis,
    wallLeftSkisMagnet,
    wallRightSkisMagnet,
    dieFront,  // 57
    dieBack,
    dieBackScene,
    dieCatch,  // 60
};

// One more than the last value, dieCatch at 60. It sizes the name table and bounds the lookup.
inline constexpr int kTypeAniRunCount = 61;

// Both ends are included: fallJumper (26) is inside 12-26 but outside 12-19.
constexpr bool TypeAniRunIn(TypeAniRun t, int lo, int hi) {
    return int(t) >= lo && int(t) <= hi;
}

constexpr std::string_view TypeAniRunName(TypeAniRun t) {
    // Indexed by the enum's value, so the entries must keep the enum's order.
    constexpr std::string_view names[kTypeAniRunCount] = {
        "none",
        "idleMenu",
        "runNormal",
        "runMagnet",
        "runSkis",
        "runSkisMagnet",
        "runRocket",
        "runRocketMagnet",
        "runCable",
        "runCableMagnet",
        "runJumper",
        "runBonus",
        "jumpNormal",
        "jumpPower",
        "jumpMagnet",
        "jumpMagnetPower",
        "jumpSkis",
        "jumpSkisPower",
        "jumpSkisMagnet",
        "jumpSkisMagnetPower",
        "fallNormal",
        "fallMagnet",
        "fallSkis",
        "fallSkisMagnet",
        "fallRocket",
        "fallCable",
        "fallJumper",
        "moveNormalLeft",
        "moveMagnetLeft",
        "moveSkisLeft",
        "moveSkisMagnetLeft",
        "moveRocketLeft",
        "moveRocketMagnetLeft",
        "moveCableLeft",
        "moveCableMagnetLeft",
        "moveNormalRight",
        "moveMagnetRight",
        "moveSkisRight",
        "moveSkisMagnetRight",
        "moveRocketRight",
        "moveRocketMagnetRight",
        "moveCableRight",
        "moveCableMagnetRight",
        "downNormal",
        "downMagnet",
        "downSkis",
        "downSkisMagnet",
        "callSkis",
        "balloonUp",
        "balloonDown",
        "balloonDriver",
        "seeSideLeft",
        "seeSideRight",
        "wallLeftSkis",
        "wallRightSkis",
        "wallLeftSkisMagnet",
        "wallRightSkisMagnet",
        "dieFront",
        "dieBack",
        "dieBackScene",
        "dieCatch",
    };
    // An enum can hold a value cast from any int, so the bounds are tested before the table is
    // read.
    int i = int(t);
    return i >= 0 && i < kTypeAniRunCount ? names[i] : "unknown";
}

}  // namespace zarvel
