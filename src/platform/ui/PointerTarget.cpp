/*
 * Makes the current event system, if there is one, forget a target that is disabled or destroyed.
 */
#include "platform/ui/PointerTarget.h"

#include "platform/ui/EventSystem.h"

namespace zarvel::platform {

PointerTarget::~PointerTarget() {
    if (EventSystem* es = EventSystem::current()) es->Forget(this);
}

void PointerTarget::OnDisable() {
    if (EventSystem* es = EventSystem::current()) es->Forget(this);
}

}  // namespace zarvel::platform
