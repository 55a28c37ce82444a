/*
 * A static front for the Engine singleton, which holds the scene builders, the active scene and
 * the load callbacks; no state lives here. A scene has to be registered before a load can find it.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zarvel::platform {

void SceneManager::RegisterScene(const std::string& name, Builder builder) {
    // Registering a name again replaces its earlier builder.
    Engine::Get().sceneBuilders()[name] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) {
    return Engine::Get().sceneBuilders().count(name) > 0;
}

bool SceneManager::LoadScene(const std::string& name) {
    return Engine::Get().LoadSceneNow(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(name)) {
        Log::Get().error("scene '{}' is not registered", name);
        // Marked done so that a caller polling isDone does not wait forever; progress stays 0.
        op->isDone = true;
        return op;
    }
    Engine::Get().RequestSceneLoad(name, op);
    return op;
}

Scene& SceneManager::GetActiveScene() {
    return Engine::Get().activeScene();
}

void SceneManager::DontDestroyOnLoad(GameObject* obj) {
    if (obj) Engine::Get().DontDestroyOnLoad(obj);
}

void SceneManager::OnSceneLoaded(std::function<void(Scene&)> callback) {
    Engine::Get().sceneLoadedCallbacks().push_back(std::move(callback));
}

}  // namespace zarvel::platform
