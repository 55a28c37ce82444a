#pragma once
#include <vector>

#include "platform/core/Behaviour.h"

namespace zarvel {

// Holds the character and hoverboard templates in catalogue order for the life of the
// game and hands both lists to the registry, where the menus and the run read them.
class ListCharacterUse : public platform::Behaviour {
public:
    std::vector<platform::GameObject*> listHeroUse, listSkisUse;

    void Start() override { CopyToModules(); }
    void CopyToModules() const;
};

}  // namespace zarvel
