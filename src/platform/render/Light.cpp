/*
 * Enabled lights enter one shared list of raw pointers; disabling or destruction takes them out
 * again.
 */
#include "platform/render/Light.h"

namespace zarvel::platform {

Light::~Light() {
    list_.Remove(&renderSlot_);
}
void Light::OnEnable() {
    list_.Add(this, &renderSlot_);
}
void Light::OnDisable() {
    list_.Remove(&renderSlot_);
}
Light* Light::Main() {
    return list_.items().empty() ? nullptr : list_.items().front();
}

}  // namespace zarvel::platform
