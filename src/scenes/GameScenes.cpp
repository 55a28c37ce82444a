#include "scenes/GameScenes.h"

#include "platform/core/SceneManager.h"
#include "scenes/LoadingScene.h"

namespace zarvel {

void GameScenes::RegisterAll() {
    using platform::SceneManager;
    SceneManager::RegisterScene(kLoading, LoadingScene::Build);
    SceneManager::RegisterScene(kMainGame, [](platform::Scene&) {});
}

}  // namespace zarvel
