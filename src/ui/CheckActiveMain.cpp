#include "ui/CheckActiveMain.h"

#include "platform/core/GameObject.h"
#include "state/Modules.h"

namespace zarvel {

void CheckActiveMain::OnEnable() {
    if (auto* poolTerrains = Modules::poolTerrains.get()) poolTerrains->SetActive(true);
}

void CheckActiveMain::OnDisable() {
    if (Modules::poolTerrains && !Modules::poolTerrains.get()->IsDestroyed())
        Modules::poolTerrains.get()->SetActive(false);
}

}  // namespace zarvel
