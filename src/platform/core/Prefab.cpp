/*
 * Runs a prefab's builder with component waking held back, so Awake comes only once the tree is
 * built. Instantiate opens its own defer pair around the one in Build, so the clone's name and
 * world pose are also set before the outer pair closes.
 */
#include "platform/core/Prefab.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace zarvel::platform {

GameObject* Prefab::Build(Transform* parent) const {
    if (!builder_) {
        Log::Get().error("prefab '{}' has no builder", name_);
        return nullptr;
    }
    auto& engine = Engine::Get();
    engine.BeginDeferAwake();
    GameObject* go = builder_(parent);
    if (go) go->SetName(name_);
    engine.EndDeferAwake();
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent, Vec3 position, Quat rotation) {
    auto& engine = Engine::Get();
    engine.BeginDeferAwake();
    GameObject* go = prefab.Build(parent);
    if (go) {
        // Replaces the name Build has just given: "Crate" becomes "Crate(Clone)".
        go->SetName(prefab.name() + "(Clone)");
        go->transform().SetPosition(position);
        go->transform().SetRotation(rotation);
    }
    engine.EndDeferAwake();
    return go;
}

}  // namespace zarvel::platform
