#include "progression/ListCharacterUse.h"

#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

void ListCharacterUse::CopyToModules() const {
    Modules::listHeroUse.assign(listHeroUse.begin(), listHeroUse.end());
    Modules::listSkisUse.assign(listSkisUse.begin(), listSkisUse.end());
}

}  // namespace zarvel
