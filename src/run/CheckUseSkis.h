#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "state/ItemAddHero.h"

namespace zarvel {

// On a character: the spare hoverboard it carries on its back while boards are in stock
// and none is under its feet.
class CheckUseSkis : public platform::Behaviour {
public:
    // The bone that carries the board in use.
    platform::GameObject* boneControllSkis = nullptr;
    // The spare board; made from the runner's chosen board the first time it is needed.
    platform::GameObject* meshShowSkis = nullptr;
    // Where each body carries the spare.
    std::vector<SetupItemBody> setupShowSkis;

    void FixedUpdate() override;
};

}  // namespace zarvel
