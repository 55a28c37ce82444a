// The models a character wears: power-ups and the hoverboard, copied onto a bone of the
// character's rig and found again by name.
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "state/ItemAddHero.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::Transform;

GameObject* Modules::SetModelUseItem(Transform* tran, std::string_view codeBody,
                                     GameObject* itemAdd, std::string_view nameItem,
                                     bool autoScale) {
    auto* add = itemAdd ? itemAdd->GetComponent<ItemAddHero>() : nullptr;
    const SetupItemBody* setup = add ? add->Find(codeBody) : nullptr;
    return setup ? ItemAddHero::Wear(tran, *setup, add->model, nameItem, autoScale) : nullptr;
}

void Modules::RemoveModelUseItem(Transform* tran, std::string_view nameItem) {
    GameObject* found = tran ? GetChildGameObject(tran->gameObject(), nameItem) : nullptr;
    if (!found) return;
    // Off the bone at once: the destruction itself waits for the end of the frame, and a
    // bone without children means no model worn.
    found->transform().SetParent(nullptr, false);
    GameObject::Destroy(found);
}

GameObject* Modules::HideModelUseItem(Transform* tran, std::string_view nameItem) {
    GameObject* found = tran ? GetChildGameObject(tran->gameObject(), nameItem) : nullptr;
    if (found) found->SetActive(false);
    return found;
}

void Modules::SetAllRenderer(Transform* tran, const StringList& nameStop, bool status) {
    if (!tran) return;
    for (auto* r : tran->gameObject()->GetComponents<platform::MeshRenderer>())
        r->SetEnabled(status);
    for (Transform* c : tran->children())
        if (std::find(nameStop.begin(), nameStop.end(), c->gameObject()->name()) == nameStop.end())
            SetAllRenderer(c, nameStop, status);
}

}  // namespace zarvel
