/*
 * Polls each physics step whether the spare board should be seen, builds it on first need and from
 * then on only switches it on and off.
 */
#include "run/CheckUseSkis.h"

#include "platform/core/GameObject.h"
#include "run/HeroController.h"
#include "state/Modules.h"

namespace zarvel {

void CheckUseSkis::FixedUpdate() {
    const bool show = boneControllSkis && boneControllSkis->transform().childCount() == 0 &&
                      Modules::totalSkis > 0;
    if (show && !meshShowSkis) {
        auto* hero = gameObject()->GetComponent<HeroController>();
        auto* board = hero && hero->mySkis ? hero->mySkis->GetComponent<ItemAddHero>() : nullptr;
        if (!board) return;  // a menu copy, or no board chosen: nothing to carry
        // A body with no entry here leaves meshShowSkis null, so the search runs again on the next
        // step that wants the spare.
        for (const SetupItemBody& s : setupShowSkis)
            if (s.codeBody == hero->codeBody) {
                meshShowSkis =
                    ItemAddHero::Wear(&transform(), s, board->model, "MeshShowSkis", true);
                break;
            }
    }
    if (meshShowSkis && meshShowSkis->activeSelf() != show) meshShowSkis->SetActive(show);
}

}  // namespace zarvel
