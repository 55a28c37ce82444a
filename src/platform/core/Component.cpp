#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/LiveSlots.h"

namespace zarvel::platform {

Component::~Component() {
    // A GameObject deletes its components while its own name still stands.
    if (liveSlot_) LiveSlots::Release(liveSlot_, gameObject_ ? gameObject_->name() : "");
}

uint32_t Component::LiveSlot() const {
    if (!liveSlot_) liveSlot_ = LiveSlots::Acquire();
    return liveSlot_;
}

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
    // Stored before the hook runs, so a SetEnabled call inside the hook compares against the new
    // state.
    live_ = want;
    if (want)
        OnEnable();
    else
        OnDisable();
}

}  // namespace zarvel::platform
