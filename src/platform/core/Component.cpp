#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zarvel::platform {

Transform& Component::transform() const {
    return gameObject_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled && Engine::Running()) Engine::Get().Woke(this);
    SyncEnabled();
}

void Component::SyncEnabled() {
    if (!awoken_) return;
    bool want = isActiveAndEnabled();
    if (want == live_) return;
    live_ = want;
    if (want)
        OnEnable();
    else
        OnDisable();
}

}  // namespace zarvel::platform
