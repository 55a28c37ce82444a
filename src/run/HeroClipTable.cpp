#include "run/HeroClipTable.h"

namespace zarvel {

std::span<const HeroClipTable::Row> HeroClipTable::Rows() {
#define ZARVEL_HERO_CLIP_ONE(name, mode, action, magnet, power, kind)            \
    {#name, HeroMode::mode, HeroAction::action, magnet, power, TypeAniRun::kind, \
     false, OneId::name},
#define ZARVEL_HERO_CLIP_MANY(name, mode, action, magnet, power, kind)           \
    {#name, HeroMode::mode, HeroAction::action, magnet, power, TypeAniRun::kind, \
     true,  ManyId::name},
    static const Row kRows[] = {ZARVEL_HERO_CLIPS(ZARVEL_HERO_CLIP_ONE, ZARVEL_HERO_CLIP_MANY)};
#undef ZARVEL_HERO_CLIP_ONE
#undef ZARVEL_HERO_CLIP_MANY
    return kRows;
}

const HeroClipTable::Row* HeroClipTable::Find(HeroMode mode, HeroAction action, bool magnet,
                                              bool power) {
    for (const Row& r : Rows())
        if (r.mode == mode && r.action == action && r.magnet == magnet && r.power == power)
            return &r;
    return nullptr;
}

bool HeroClipTable::RunMode(TypeAniRun run, HeroMode& mode, bool& magnet) {
    for (const Row& r : Rows())
        if (r.action == HeroAction::run && r.kind == run) {
            mode = r.mode;
            magnet = r.magnet;
            return true;
        }
    return false;
}

}  // namespace zarvel
