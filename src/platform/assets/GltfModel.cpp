/*
 * Turns ModelData into GameObjects in one pass over its nodes, which works because parents come
 * before children in the list. Awake is held back from before the first object until the Animation
 * has its clips. For each node the transform is set first, then the global hook runs, then the
 * caller's.
 */
#include "platform/assets/GltfModel.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zarvel::platform {
namespace {
ModelNodeHook& GlobalHook() {
    static ModelNodeHook hook;
    return hook;
}
}  // namespace

void SetModelNodeHook(ModelNodeHook hook) {
    GlobalHook() = std::move(hook);
}

GameObject* ModelInstantiate(const ModelDataPtr& model, Transform* parent,
                             const ModelInstantiateOptions& options) {
    if (!model || model->nodes.empty()) return nullptr;
    auto& engine = Engine::Get();
    engine.BeginDeferAwake();
    int roots = 0;
    // Adds 1 for each node without a parent; more than one calls for a holder object.
    for (const auto& n : model->nodes) roots += n.parent < 0;
    GameObject* top = nullptr;
    if (roots > 1) top = GameObject::Create(model->name, parent);
    std::vector<GameObject*> made(model->nodes.size(), nullptr);
    for (size_t i = 0; i < model->nodes.size(); ++i) {
        const ModelNode& n = model->nodes[i];
        // A parent index not below i is treated as none, since made has no object there yet.
        Transform* p = n.parent >= 0 && size_t(n.parent) < i ? &made[size_t(n.parent)]->transform()
                                                             : (top ? &top->transform() : parent);
        GameObject* go = GameObject::Create(n.name, p);
        go->transform().SetLocalPosition(n.translation);
        go->transform().SetLocalRotation(n.rotation);
        go->transform().SetLocalScale(n.scale);
        made[i] = go;
        if (!top) top = go;
        if (GlobalHook()) GlobalHook()(go, *model, n);
        if (options.onNodeCreated) options.onNodeCreated(go, *model, n);
    }
    if (options.addAnimation && !model->clips.empty()) {
        auto* anim = top->AddComponent<Animation>();
        anim->AddClips(model);
    }
    engine.EndDeferAwake();
    return top;
}

}  // namespace zarvel::platform
