#include "scenes/LoadingScene.h"

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "run/CreatePoolTerrains.h"
#include "startup/LoadDataGame.h"
#include "startup/SplashManager.h"

namespace zarvel {

using namespace platform;

void LoadingScene::Build(Scene&) {
    // Objects that the main scene needs survive the switch.
    auto* resources = GameObject::Create("Resources");
    SceneManager::DontDestroyOnLoad(resources);
    auto* pool = GameObject::Create("PoolTerrains");
    pool->AddComponent<CreatePoolTerrains>();
    auto* others = GameObject::Create("PoolOthers");
    SceneManager::DontDestroyOnLoad(others);

    GameObject::Create("Splash")->AddComponent<SplashManager>();
    auto* load = GameObject::Create("LoadDataGame")->AddComponent<LoadDataGame>();
    load->listResources = resources;
}

}  // namespace zarvel
