#pragma once
#include <functional>
#include <memory>
#include <string>

namespace zarvel::platform {

class Scene;
class GameObject;

// Progress of an asynchronous scene load.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
};

// Scenes are registered by name with a builder; loading one destroys the objects of the
// active scene (except those kept with DontDestroyOnLoad) and builds the new one.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static void RegisterScene(const std::string& name, Builder builder);
    static bool HasScene(const std::string& name);
    // Replaces the active scene at once. Returns false for an unknown name.
    static bool LoadScene(const std::string& name);
    // Replaces the active scene at the end of the current frame.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene& GetActiveScene();
    static void DontDestroyOnLoad(GameObject* obj);
    // Called after every load with the new scene.
    static void OnSceneLoaded(std::function<void(Scene&)> callback);
};

}  // namespace zarvel::platform
