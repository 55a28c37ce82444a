#include "progression/CooldownSkis.h"

#include "state/Modules.h"

namespace zarvel {

const CooldownReward::Kind& CooldownSkis::kind() const {
    static const Kind k{
        "GetSkis",          ItemBonusViewAds::Skis,           &Modules::totalSkis,
        &Modules::SaveSkis, &AllLanguages::menuGetHoverboard, &AllLanguages::menuNoteHoverboard};
    return k;
}

}  // namespace zarvel
