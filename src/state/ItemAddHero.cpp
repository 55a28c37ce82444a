/*
 * Hangs a copy of an item model on a named bone of a character. Find picks the entry for a body
 * code, and Wear locates the bone, builds the copy under it and applies pose, scale and layer.
 * Find may return null, while Wear takes a reference, so callers must test the result in between.
 */
#include "state/ItemAddHero.h"

#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::Transform;

namespace {
void TakeLayer(GameObject* go, int layer) {
    go->SetLayer(layer);
    for (Transform* c : go->transform().children()) TakeLayer(c->gameObject(), layer);
}
}  // namespace

const SetupItemBody* ItemAddHero::Find(std::string_view codeBody) const {
    for (const SetupItemBody& s : setupItem)
        if (s.codeBody == codeBody) return &s;
    return nullptr;
}

GameObject* ItemAddHero::Wear(Transform* tran, const SetupItemBody& setup,
                              const platform::Prefab& model, std::string_view nameItem,
                              bool autoScale) {
    if (!tran || !model) return nullptr;
    GameObject* bone = Modules::GetChildGameObject(tran->gameObject(), setup.nameBoneAdd);
    if (!bone) return nullptr;
    GameObject* copy =
        platform::Instantiate(model, &bone->transform(), bone->transform().position());
    if (!copy) return nullptr;
    copy->SetName(std::string(nameItem));
    Transform& t = copy->transform();
    // Local values, so the pose is relative to the bone and replaces the position given to
    // Instantiate.
    t.SetLocalPosition(setup.localPoint);
    t.SetLocalEulerAngles(setup.localAngle);
    // Multiplies the model's own scale instead of replacing it: 2 with a setup scale of 0.5 gives
    // 1.
    if (autoScale) t.SetLocalScale(t.localScale() * setup.localScale);
    // Drawn and probed like the body that wears it.
    TakeLayer(copy, bone->layer());
    return copy;
}

}  // namespace zarvel
