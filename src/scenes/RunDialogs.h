#pragma once
#include "run/PageMainGame.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// The run's own overlays on the page canvas: the cracked screen, the revive dialog and
// the bonus road's cover panel.
class RunDialogs {
public:
    static void Build(platform::GameObject* canvas, platform::GameObject* play,
                      PageMainGame::Published& p);
};

}  // namespace zarvel
