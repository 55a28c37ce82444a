#include "ui/ShowWithPage.h"

#include "platform/core/GameObject.h"

namespace zarvel {

using namespace platform;

void ShowWithPage::OnEnable() {
    Show(true);
}

void ShowWithPage::OnDisable() {
    Show(false);
}

void ShowWithPage::Show(bool shown) {
    for (GameObject* go : linked)
        if (go && !go->IsDestroyed()) go->SetActive(shown);
}

}  // namespace zarvel
