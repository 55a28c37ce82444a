/*
 * Ticks the animations on a list of raw pointers, created on demand through Ensure. Add refuses an
 * entry already listed, and an animation must be removed before it dies.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace zarvel::platform {

AnimationSystem& AnimationSystem::Ensure() {
    auto& e = Engine::Get();
    if (auto* s = e.GetSystem<AnimationSystem>()) return *s;
    return e.AddSystem<AnimationSystem>();
}

void AnimationSystem::AfterUpdate() {
    iterating_ = true;
    // Indexed: an animation may be added while the list is played.
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i]) list_[i]->Tick(Time::deltaTime);
    iterating_ = false;
    if (removed_) {
        std::erase(list_, nullptr);
        removed_ = false;
    }
}

void AnimationSystem::Add(Animation* a) {
    if (std::find(list_.begin(), list_.end(), a) == list_.end()) list_.push_back(a);
}

void AnimationSystem::Remove(Animation* a) {
    auto it = std::find(list_.begin(), list_.end(), a);
    if (it == list_.end()) return;
    // Erasing during the loop would shift later entries under its index and skip one. The slot is
    // emptied instead, and AfterUpdate sweeps it out when the loop ends.
    if (iterating_) {
        *it = nullptr;
        removed_ = true;
    } else {
        list_.erase(it);
    }
}

}  // namespace zarvel::platform
