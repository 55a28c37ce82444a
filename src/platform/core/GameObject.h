#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace zarvel::platform {

class Scene;

// A named node of the scene graph: active flag, layer, transform and components.
// Objects are created into the active scene and destroyed at the end of the frame.
class GameObject {
public:
    // A new object, a root of the active scene or a child of parent.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame, with all children.
    static void Destroy(GameObject* obj);
    static void Destroy(Component* component);
    // An active root by name, or a path of names from a root ("/Canvas/Menu/Button").
    static GameObject* Find(std::string_view pathOrName);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) {
        name_ = std::move(name);
        ++treeStamp_;
    }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    std::string tag;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // The slot in LiveSlots that tells handles whether this object still lives.
    uint32_t LiveSlot() const;
    // Path of names from the root, starting with '/'.
    std::string Path() const;
    // Moves whenever any object is made, moved, reordered among its siblings, renamed,
    // given a component, or has it or itself destroyed: whatever was looked up by name or
    // by component below an object still holds while it stays the same.
    static uint64_t treeStamp() { return treeStamp_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponentImpl(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* c : transform_.children())
            if (auto* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method registered under this name on every behaviour of the object.
    // Returns false when none has it.
    bool SendMessage(std::string_view method);

private:
    static inline uint64_t treeStamp_ = 0;
    friend class Transform;
    friend class Engine;
    friend class Scene;
    GameObject(std::string name, Scene* scene);

    void AddComponentImpl(std::unique_ptr<Component> c);
    void Reparent(Transform* parent);
    const std::vector<Transform*>& SiblingRoots() const;
    void UpdateActiveInHierarchy();
    void MarkDestroyed();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        for (auto* c : transform_.children())
            c->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    Transform transform_;
    Scene* scene_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    mutable uint32_t liveSlot_ = 0;  // 0 until the first handle
};

}  // namespace zarvel::platform
