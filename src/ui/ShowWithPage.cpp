#include "ui/ShowWithPage.h"

#include "platform/core/GameObject.h"

namespace zarvel {

using namespace platform;

void ShowWithPage::OnEnable() {
    Show(true);
}

void ShowWithPage::OnDisable() {
    // Going away with the scene: the linked objects go too, perhaps first.
    if (gameObject()->IsDestroyed()) return;
    Show(false);
}

void ShowWithPage::Show(bool shown) {
    for (GameObject* go : linked)
        if (go && !go->IsDestroyed()) go->SetActive(shown);
}

}  // namespace zarvel
