#include "run/MoveToMagnet.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "run/HeroController.h"
#include "run/HighItemsController.h"
#include "run/ItemInformation.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::Vec3;

namespace {
// The magnet a coin flies to, found again each step: the runner, or a model on it, may be
// gone (a new runner is made for every run).
GameObject* Target(const std::string& name) {
    GameObject* runner = Modules::mainCharacter.get();
    if (!runner || runner->IsDestroyed()) return nullptr;
    if (name.empty()) return runner;
    // The magnet hangs on a bone, anywhere below the runner.
    GameObject* go = Modules::GetChildGameObject(runner, name);
    return go && !go->IsDestroyed() && go->activeInHierarchy() ? go : nullptr;
}
}  // namespace

void MoveToMagnet::Start() {
    if (oldParent_ || done_) return;
    oldParent_ = transform().parent();
    transform().SetParent(nullptr, true);
    if (auto* c = gameObject()->GetComponent<platform::Collider>()) c->SetEnabled(false);
}

void MoveToMagnet::FixedUpdate() {
    if (done_) return;
    myMagnet = Modules::statusGame == StatusGame::over ? nullptr : Target(targetName);
    if (!myMagnet) {
        DestroyMe();  // back to its segment, uncounted
        return;
    }
    const Vec3 target = myMagnet->transform().position();
    const Vec3 p = transform().position();
    const Vec3 d = target - p;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (dist > radiusEnd) {
        const float step = std::min(speedMove, dist);
        transform().SetPosition(p + d / dist * step);
        return;
    }
    if (auto* effects = HighItemsController::Current()) effects->PlayEffectEatCoins(p);
    HeroController::AddCoin();
    DestroyMe();
}

void MoveToMagnet::DestroyMe() {
    if (done_) return;
    done_ = true;
    if (oldParent_) transform().SetParent(oldParent_, true);
    if (auto* c = gameObject()->GetComponent<platform::Collider>()) c->SetEnabled(true);
    if (auto* item = gameObject()->GetComponent<ItemInformation>()) {
        item->ResetItem();
        item->pulled = false;
    }
    gameObject()->SetActive(false);
    GameObject::Destroy(this);
}

}  // namespace zarvel
