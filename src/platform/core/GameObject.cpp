#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/LiveSlots.h"
#include "platform/core/Scene.h"

namespace zarvel::platform {

GameObject::GameObject(std::string name, Scene* scene)
    : name_(std::move(name)), transform_(this), scene_(scene) {}

GameObject::~GameObject() {
    ++treeStamp_;
    components_.clear();
    if (liveSlot_) LiveSlots::Release(liveSlot_, name_);
}

uint32_t GameObject::LiveSlot() const {
    if (!liveSlot_) liveSlot_ = LiveSlots::Acquire();
    return liveSlot_;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto& engine = Engine::Get();
    Scene* scene = parent ? parent->gameObject()->scene_ : &engine.activeScene();
    auto* go = new GameObject(std::move(name), scene);
    ++treeStamp_;
    engine.OnObjectCreated(go);
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
        go->layer_ = parent->gameObject()->layer_;
    } else {
        scene->AddRoot(&go->transform_);
    }
    return go;
}

void GameObject::Destroy(GameObject* obj) {
    if (obj && !obj->destroyed_) Engine::Get().QueueDestroy(obj);
}

void GameObject::Destroy(Component* component) {
    if (component && !component->destroyed_) Engine::Get().QueueDestroy(component);
}

GameObject* GameObject::Find(std::string_view path) {
    bool rooted = !path.empty() && path.front() == '/';
    if (rooted) path.remove_prefix(1);
    auto slash = path.find('/');
    auto rootName = path.substr(0, slash);
    for (auto* root : Engine::Get().AllRoots()) {
        // For "/Canvas/Menu/Button" rootName is "Canvas" and "Menu/Button" is looked up below it.
        // If that fails, the search goes on to the next root of the same name.
        if (root->name_ != rootName || !root->activeInHierarchy_) continue;
        if (slash == std::string_view::npos) return root;
        Transform* t = root->transform_.Find(path.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path;
    for (const Transform* t = &transform_; t; t = t->parent())
        path.insert(0, "/" + t->gameObject()->name_);
    return path;
}

void GameObject::AddComponentImpl(std::unique_ptr<Component> c) {
    c->Attach(this);
    Component* raw = c.get();
    components_.push_back(std::move(c));
    ++treeStamp_;
    Engine::Get().OnComponentAdded(raw);
}

const std::vector<Transform*>& GameObject::SiblingRoots() const {
    return scene_->roots();
}

void GameObject::Reparent(Transform* parent) {
    ++treeStamp_;
    Transform* old = transform_.parent_;
    if (old) {
        auto& list = old->children_;
        list.erase(std::find(list.begin(), list.end(), &transform_));
    } else {
        scene_->RemoveRoot(&transform_);
    }
    transform_.parent_ = parent;
    if (parent) {
        parent->children_.push_back(&transform_);
        // A child lives in its parent's scene.
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            auto* g = stack.back();
            stack.pop_back();
            g->scene_ = parent->gameObject()->scene_;
            for (auto* ch : g->transform_.children_) stack.push_back(ch->gameObject());
        }
    } else {
        scene_->AddRoot(&transform_);
    }
    UpdateActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy();
}

// Recomputes the cached flag from the parent's, so parents must be updated before children. An
// unchanged flag ends the descent: if a parent turns on but its child has activeSelf_ false, the
// child's whole subtree is left alone.
void GameObject::UpdateActiveInHierarchy() {
    Transform* p = transform_.parent_;
    bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    auto& engine = Engine::Get();
    if (now) {
        // Indexed because a callback may add components and reallocate the vector.
        for (size_t i = 0; i < components_.size(); ++i)
            engine.OnComponentAdded(components_[i].get());
    } else {
        for (auto& c : components_) {
            c->SyncEnabled();
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) engine.StopTasks(b);
        }
    }
    // Copy: callbacks above may reparent children.
    auto children = transform_.children_;
    for (auto* ch : children) ch->gameObject()->UpdateActiveInHierarchy();
}

void GameObject::MarkDestroyed() {
    ++treeStamp_;
    destroyed_ = true;
    for (auto& c : components_) c->destroyed_ = true;
    for (auto* ch : transform_.children_) ch->gameObject()->MarkDestroyed();
}

bool GameObject::SendMessage(std::string_view method) {
    bool any = false;
    // The call stands before "|| any", so a behaviour is still called after an earlier one has
    // answered.
    for (size_t i = 0; i < components_.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && !b->IsDestroyed())
            any = b->CallMethod(method) || any;
    return any;
}

}  // namespace zarvel::platform
