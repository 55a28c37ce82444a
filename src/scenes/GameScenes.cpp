#include "scenes/GameScenes.h"

#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "scenes/LoadingScene.h"
#include "scenes/MainGameScene.h"

namespace zarvel {

void GameScenes::RegisterAll() {
    using platform::Layers;
    using platform::SceneManager;
    // The game's own layers: ground, obstacles, the runner, menu thumbnails, and the race
    // result screen (drawn by a camera of its own over the street).
    Layers::Define(8, "MCG-Terrain");
    Layers::Define(9, "MCG-Barrier");
    Layers::Define(10, "MCG-Hero");
    Layers::Define(11, "MCG-Night");
    Layers::Define(12, "MCG-Result");
    SceneManager::RegisterScene(kLoading, LoadingScene::Build);
    SceneManager::RegisterScene(kMainGame, MainGameScene::Build);
}

}  // namespace zarvel
