#include "run/MagnetController.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "run/HeroController.h"
#include "run/ItemInformation.h"
#include "run/MoveToMagnet.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::Vec3;

void MagnetController::FixedUpdate() {
    if (Modules::statusGame != StatusGame::play) return;
    // Ten scans a second are enough.
    if (oldTimeScan_ >= 0 && platform::Time::time - oldTimeScan_ < 0.1) return;
    oldTimeScan_ = platform::Time::time;
    if (typeMagnet == TypeMagnet::hoverboard && (Modules::useMagnet || Modules::usePower)) return;
    if (typeMagnet == TypeMagnet::sneaker && Modules::useMagnet) return;
    GameObject* runner = Modules::mainCharacter.get();
    const Vec3 at = transform().position();
    for (platform::Collider* c : platform::Physics::OverlapSphere(at, radiusMagnet, ~0u)) {
        GameObject* go = c ? c->gameObject() : nullptr;
        auto* item = go ? go->GetComponent<ItemInformation>() : nullptr;
        if (!item || item->typeItem != TypeItems::coin || item->pulled || !item->startNow ||
            !item->Collectable())
            continue;
        if (typeMagnet == TypeMagnet::magnet) {
            SetupCoins(go, gameObject());
            continue;
        }
        if (!runner) continue;
        const Vec3 r = runner->transform().position(), p = go->transform().position();
        if (std::fabs(r.x - p.x) <= 0.5f && p.y < r.y && p.z < r.z) SetupCoins(go, runner);
    }
}

void MagnetController::SetupCoins(GameObject* coinSet, GameObject* objectFollow) {
    auto* move = coinSet->AddComponent<MoveToMagnet>();
    move->myMagnet = objectFollow;
    // An empty name stands for the runner; MoveToMagnet looks its target up again by this name on
    // each step.
    move->targetName =
        objectFollow == Modules::mainCharacter ? std::string() : objectFollow->name();
    move->speedMove = speedMove;
    move->radiusEnd = radiusEnd;
    // The mark makes later scans skip the coin, so it does not get a second MoveToMagnet.
    if (auto* item = coinSet->GetComponent<ItemInformation>()) item->pulled = true;
    move->Start();
}

}  // namespace zarvel
