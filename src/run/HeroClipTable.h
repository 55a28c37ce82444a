#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/TypeAniRun.h"

namespace zarvel {

// A clip of the runner's clip player, by name; empty when the character has none.
using HeroClip = std::string;
// Clips from which one is drawn at random, equally likely.
using HeroClipList = std::vector<std::string>;

// The running mode a clip belongs to (the magnet is a separate key).
enum class HeroMode { normal, skis, rocket, jumper, cable, bonus };
// What the runner does in it.
enum class HeroAction { run, jump, down, left, right, fall, wallLeft, wallRight };

// Every clip that depends on the running mode, one row each: its name in the character's
// model, its keys (mode, action, magnet, sneakers) and the clip kind it is played as. ONE
// rows are one clip; MANY rows are a family of variants ("aniJumpNormal", "aniJumpNormal_2"
// ...) of which one is drawn.
#define ZARVEL_HERO_CLIPS(ONE, MANY)                                               \
    ONE(aniRunNormal, normal, run, false, false, runNormal)                        \
    ONE(aniRunMagnet, normal, run, true, false, runMagnet)                         \
    ONE(aniRunSkis, skis, run, false, false, runSkis)                              \
    ONE(aniRunSkisMagnet, skis, run, true, false, runSkisMagnet)                   \
    ONE(aniRunRocket, rocket, run, false, false, runRocket)                        \
    ONE(aniRunRocketMagnet, rocket, run, true, false, runRocketMagnet)             \
    ONE(aniRunJumper, jumper, run, false, false, runJumper)                        \
    ONE(aniRunCable, cable, run, false, false, runCable)                           \
    ONE(aniRunCableMagnet, cable, run, true, false, runCableMagnet)                \
    ONE(aniRunBonus, bonus, run, false, false, runBonus)                           \
    MANY(aniJumpNormal, normal, jump, false, false, jumpNormal)                    \
    MANY(aniJumpMagnet, normal, jump, true, false, jumpMagnet)                     \
    MANY(aniJumpSkis, skis, jump, false, false, jumpSkis)                          \
    MANY(aniJumpSkisMagnet, skis, jump, true, false, jumpSkisMagnet)               \
    MANY(aniJumpPower, normal, jump, false, true, jumpPower)                       \
    MANY(aniJumpMagnetPower, normal, jump, true, true, jumpMagnetPower)            \
    MANY(aniJumpSkisPower, skis, jump, false, true, jumpSkisPower)                 \
    MANY(aniJumpSkisMagnetPower, skis, jump, true, true, jumpSkisMagnetPower)      \
    MANY(aniDownNormal, normal, down, false, false, downNormal)                    \
    MANY(aniDownMagnet, normal, down, true, false, downMagnet)                     \
    MANY(aniDownSkis, skis, down, false, false, downSkis)                          \
    MANY(aniDownSkisMagnet, skis, down, true, false, downSkisMagnet)               \
    ONE(aniLeftNormal, normal, left, false, false, moveNormalLeft)                 \
    ONE(aniRightNormal, normal, right, false, false, moveNormalRight)              \
    ONE(aniLeftMagnet, normal, left, true, false, moveMagnetLeft)                  \
    ONE(aniRightMagnet, normal, right, true, false, moveMagnetRight)               \
    ONE(aniLeftRocket, rocket, left, false, false, moveRocketLeft)                 \
    ONE(aniRightRocket, rocket, right, false, false, moveRocketRight)              \
    ONE(aniLeftRocketMagnet, rocket, left, true, false, moveRocketMagnetLeft)      \
    ONE(aniRightRocketMagnet, rocket, right, true, false, moveRocketMagnetRight)   \
    ONE(aniLeftSkis, skis, left, false, false, moveSkisLeft)                       \
    ONE(aniRightSkis, skis, right, false, false, moveSkisRight)                    \
    ONE(aniLeftSkisMagnet, skis, left, true, false, moveSkisMagnetLeft)            \
    ONE(aniRightSkisMagnet, skis, right, true, false, moveSkisMagnetRight)         \
    MANY(aniLeftCable, cable, left, false, false, moveCableLeft)                   \
    MANY(aniRightCable, cable, right, false, false, moveCableRight)                \
    MANY(aniLeftCableMagnet, cable, left, true, false, moveCableMagnetLeft)        \
    MANY(aniRightCableMagnet, cable, right, true, false, moveCableMagnetRight)     \
    ONE(aniLeftSkisWall, skis, wallLeft, false, false, wallLeftSkis)               \
    ONE(aniRightSkisWall, skis, wallRight, false, false, wallRightSkis)            \
    ONE(aniLeftSkisWallMagnet, skis, wallLeft, true, false, wallLeftSkisMagnet)    \
    ONE(aniRightSkisWallMagnet, skis, wallRight, true, false, wallRightSkisMagnet) \
    ONE(aniFallNormal, normal, fall, false, false, fallNormal)                     \
    ONE(aniFallMagnet, normal, fall, true, false, fallMagnet)                      \
    ONE(aniFallSkis, skis, fall, false, false, fallSkis)                           \
    ONE(aniFallSkisMagnet, skis, fall, true, false, fallSkisMagnet)                \
    ONE(aniFallRocket, rocket, fall, false, false, fallRocket)                     \
    ONE(aniFallJumper, jumper, fall, false, false, fallJumper)                     \
    ONE(aniFallCable, cable, fall, false, false, fallCable)

// One runner's mode-keyed clips, found by their keys.
class HeroClipTable {
public:
    struct Row {
        const char* name;
        HeroMode mode;
        HeroAction action;
        bool magnet;
        bool power;  // the super sneakers' jumps
        TypeAniRun kind;
        bool variants;  // a MANY row
        int slot;       // its place among the rows of its sort
    };

#define ZARVEL_HERO_CLIP_ID(name, ...) name,
#define ZARVEL_HERO_CLIP_SKIP(...)
    enum OneId { ZARVEL_HERO_CLIPS(ZARVEL_HERO_CLIP_ID, ZARVEL_HERO_CLIP_SKIP) kOnes };
    enum ManyId { ZARVEL_HERO_CLIPS(ZARVEL_HERO_CLIP_SKIP, ZARVEL_HERO_CLIP_ID) kManys };
#undef ZARVEL_HERO_CLIP_ID
#undef ZARVEL_HERO_CLIP_SKIP

    static std::span<const Row> Rows();
    // The row of those keys, or null: that mode has no such clip.
    static const Row* Find(HeroMode mode, HeroAction action, bool magnet, bool power = false);
    // The mode and magnet of a run loop kind (runNormal ... runBonus); false for other kinds.
    static bool RunMode(TypeAniRun run, HeroMode& mode, bool& magnet);

    HeroClip& one(OneId id) {
        return ones_[size_t(id)];
    }
    HeroClipList& many(ManyId id) {
        return manys_[size_t(id)];
    }
    const HeroClip& One(const Row& r) const {
        return ones_[size_t(r.slot)];
    }
    const HeroClipList& Many(const Row& r) const {
        return manys_[size_t(r.slot)];
    }
    HeroClip& One(const Row& r) {
        return ones_[size_t(r.slot)];
    }
    HeroClipList& Many(const Row& r) {
        return manys_[size_t(r.slot)];
    }

private:
    std::array<HeroClip, kOnes> ones_;
    std::array<HeroClipList, kManys> manys_;
};

}  // namespace zarvel
