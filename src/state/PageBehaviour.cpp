/*
 * Finds a page's behaviour through its container and uses it to move from one page to another,
 * checking the target before anything is hidden.
 */
#include "state/PageBehaviour.h"

#include "platform/core/GameObject.h"

namespace zarvel {

using namespace platform;

PageBehaviour* PageBehaviour::Of(GameObject* container) {
    if (!container || container->IsDestroyed()) return nullptr;
    Transform* camera = container->transform().Find("MainCamera");
    return camera ? camera->gameObject()->GetComponent<PageBehaviour>() : nullptr;
}

bool PageBehaviour::SwitchPage(GameObject* from, GameObject* to) {
    PageBehaviour* page = Of(to);
    if (!page) return false;
    // Re-entering the same page skips the hiding, so it is only started again.
    if (from && from != to) from->SetActive(false);
    to->SetActive(true);
    page->CallStart();
    return true;
}

}  // namespace zarvel
