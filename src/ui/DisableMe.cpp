/*
 * Registers DisableObjects under its name, so a call by name can deactivate the object.
 */
#include "ui/DisableMe.h"

#include "platform/core/GameObject.h"

namespace zarvel {

DisableMe::DisableMe() {
    RegisterMethod("DisableObjects", [this] { DisableObjects(); });
}

void DisableMe::DisableObjects() {
    gameObject()->SetActive(false);
}

}  // namespace zarvel
