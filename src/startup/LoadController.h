#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class Image;
}

namespace zarvel {

// Runs the loading sequence: a short pause, the pool build with the bar filling, the
// closing transition and the switch to the main scene.
class LoadController : public platform::Behaviour {
public:
    std::string nameSceneLoad = "MainGame";
    platform::GameObject* poolTerrains = nullptr;
    platform::GameObject* poolOthers = nullptr;
    platform::Image* imgProgress = nullptr;
    platform::Color colorStart{1, 1, 1, 1};
    platform::Color colorEnd{1, 1, 1, 1};
    platform::GameObject* effectPanel = nullptr;

    // The loading scene's fixed waits, in game seconds: the pause before the pool build
    // and the closing transition before the scene change.
    static constexpr double kPauseBeforeBuild = 1.0;
    static constexpr double kTransition = 1.2;

    void CallStart();
    void CallRun();
    void CheckProgress();
    void NextScene();
};

}  // namespace zarvel
