#include "startup/RunEffectPanel.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

namespace zarvel {

using namespace platform;

void RunEffectPanel::DestroyPanel() {
    GameObject::Destroy(gameObject());
}

void RunEffectPanel::Start() {
    if (!startOpen) return;
    if (auto* animator = gameObject()->GetComponent<Animator>()) animator->SetTrigger("TriOpen");
    Invoke(&RunEffectPanel::DestroyPanel, timeRun);
}

void RunEffectPanel::CallClose() {
    if (auto* animator = gameObject()->GetComponent<Animator>()) animator->SetTrigger("TriClose");
}

}  // namespace zarvel
