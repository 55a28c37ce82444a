/*
 * Copies both template lists into the registry, replacing what it held.
 */
#include "progression/ListCharacterUse.h"

#include "state/Modules.h"

namespace zarvel {

void ListCharacterUse::CopyToModules() const {
    Modules::listHeroUse = listHeroUse;
    Modules::listSkisUse = listSkisUse;
}

}  // namespace zarvel
