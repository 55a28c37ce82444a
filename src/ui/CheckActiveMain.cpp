/*
 * Ties the shared terrain pool's active state to that of the object carrying this behaviour.
 */
#include "ui/CheckActiveMain.h"

#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

void CheckActiveMain::OnEnable() {
    if (Modules::poolTerrains) Modules::poolTerrains->SetActive(true);
}

void CheckActiveMain::OnDisable() {
    // The pool can be destroyed before this object is disabled, so a non-null pointer isn't
    // enough.
    if (Modules::poolTerrains && !Modules::poolTerrains->IsDestroyed())
        Modules::poolTerrains->SetActive(false);
}

}  // namespace zarvel
