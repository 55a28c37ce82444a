#include "scenes/GameScenes.h"

#include "platform/core/SceneManager.h"

namespace zarvel {

void GameScenes::RegisterAll() {
    using platform::SceneManager;
    SceneManager::RegisterScene(kLoading, [](platform::Scene&) {});
    SceneManager::RegisterScene(kMainGame, [](platform::Scene&) {});
}

}  // namespace zarvel
