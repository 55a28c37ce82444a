#include "progression/CooldownKey.h"

#include "state/Modules.h"

namespace zarvel {

const CooldownReward::Kind& CooldownKey::kind() const {
    static const Kind k{"GetKey",          ItemBonusViewAds::Key,      &Modules::totalKey,
                        &Modules::SaveKey, &AllLanguages::menuGetKeys, &AllLanguages::menuNoteKeys};
    return k;
}

}  // namespace zarvel
