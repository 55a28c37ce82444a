/*
 * Looks for a sprite at every fixed step and switches its own object off once there is one.
 */
#include "ui/AutoDisableMe.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"

namespace zarvel {

void AutoDisableMe::FixedUpdate() {
    if (imageCheck && imageCheck->sprite) gameObject()->SetActive(false);
}

}  // namespace zarvel
