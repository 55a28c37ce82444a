#pragma once
#include <string>
#include <vector>

namespace zarvel::platform {

class GameObject;
class Transform;

// A set of root objects loaded together. The engine keeps one extra scene for objects
// marked DontDestroyOnLoad.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<Transform*>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneManager;
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);

    std::string name_;
    std::vector<Transform*> roots_;
    bool loaded_ = true;
};

}  // namespace zarvel::platform
