#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zarvel::platform {

// Fades and switches off a whole subtree: alpha multiplies every widget below; a group
// that is not interactable stops its buttons, one that does not block raycasts (or whose
// alpha is 0) lets the pointer through.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // False when any enabled group from go up to the root is not interactable.
    static bool AllowsInteraction(GameObject* go) {
        for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
            if (auto* g = t->gameObject()->GetComponent<CanvasGroup>();
                g && g->enabled() && !g->interactable)
                return false;
        return true;
    }
};

}  // namespace zarvel::platform
