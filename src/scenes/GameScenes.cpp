#include "scenes/GameScenes.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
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
    // Every animator of a scene is checked as the scene loads, hidden dialogs included: a
    // clip calling a method that its object lacks is an error now, not a lost event later.
    SceneManager::OnSceneLoaded([](platform::Scene& scene) {
        auto& kept = platform::Engine::Get().persistentScene();
        for (const auto* each : {&scene, &kept})
            for (auto* root : std::vector(each->roots()))
                platform::Animator::BindUnder(root->gameObject());
    });
}

}  // namespace zarvel
