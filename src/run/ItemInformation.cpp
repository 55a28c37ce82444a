#include "run/ItemInformation.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "run/BarrierController.h"
#include "run/HighItemsController.h"
#include "run/PowerUp.h"
#include "run/TrackRandom.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;

namespace {
bool FlyingHigh() {
    return PowerUp::AnyTimedFlight();
}
void SetChildrenActive(GameObject* go, bool active) {
    for (auto* child : go->transform().children()) child->gameObject()->SetActive(active);
}
}  // namespace

bool ItemInformation::WaitsForReveal() const {
    return typeItem == TypeItems::coin || heightItem;
}

bool ItemInformation::Collectable() const {
    const auto& children = transform().children();
    return children.empty() || children.front()->gameObject()->activeSelf();
}

void ItemInformation::CallStart() {
    ++countCallStart;
    startNow = false;
    checkShowItems = false;
    const float z = transform().position().z;
    if (!BarrierController::PlacementShows(z) || (FlyingHigh() && !heightItem) ||
        (typeItem == TypeItems::missions && Modules::dataMissionsUse.empty()) ||
        (typeItem == TypeItems::challenge && Modules::dataChallengeUse.empty())) {
        gameObject()->SetActive(false);
        return;
    }
    if (TrackRandom::Range(0, 100) < percentShow) {
        if (WaitsForReveal()) {
            SetChildrenActive(gameObject(), false);
            checkShowItems = true;
        } else if (typeItem == TypeItems::challenge) {
            const size_t k = Modules::listTextColect.size();
            if (k >= Modules::listTextRequire.size()) {
                gameObject()->SetActive(false);
                return;
            }
            valueText = Modules::listTextRequire[k];
            indexText = int(k);
            if (!ShowLetter()) {
                gameObject()->SetActive(false);
                return;
            }
        }
        startNow = true;
        return;
    }
    BarrierController::StartOther(objectOther);
    gameObject()->SetActive(false);
}

bool ItemInformation::ShowLetter() {
    const auto& letters = Modules::listChallenge;
    auto it = std::find_if(letters.begin(), letters.end(),
                           [&](const ListChallengeClass& l) { return l.value == valueText; });
    if (it == letters.end() || !it->model) return false;
    // The same letter again keeps its model: placing a segment should not build anything.
    if (meshShow && !meshShow->IsDestroyed() && meshShow->name() == it->model.name()) return true;
    if (meshShow) platform::GameObject::Destroy(meshShow);
    meshShow = it->model.Build(&transform());
    meshShow->transform().SetLocalPosition(platform::Vec3(0));
    return true;
}

void ItemInformation::FixedUpdate() {
    if (!startNow) return;
    if (meshShow && meshShow->activeSelf()) {
        platform::Vec3 e = meshShow->transform().localEulerAngles();
        meshShow->transform().SetLocalEulerAngles(
            {e.x, e.y + speedRotate * platform::Time::fixedDeltaTime, e.z});
    }
    const float z = transform().position().z;
    if (Modules::statusGame == StatusGame::play && z <= -Modules::rangeHireBack) {
        startNow = false;
        gameObject()->SetActive(false);
        return;
    }
    if (!checkShowItems || pulled) return;
    const bool flying = Modules::useJumper || FlyingHigh();
    if (heightItem ? !flying : FlyingHigh()) return;
    const float heroZ =
        Modules::mainCharacter ? Modules::mainCharacter.get()->transform().position().z : 0;
    if (z <= Modules::rangeShowCoin && z > heroZ) {
        if (Modules::statusGame == StatusGame::play && Modules::reducedEffect < 2)
            if (auto* high = HighItemsController::Current()) high->PlayEffectCoin(gameObject());
        SetChildrenActive(gameObject(), true);
        checkShowItems = false;
    }
}

void ItemInformation::ResetItem() {
    startNow = false;
    if (meshShow) meshShow->transform().SetLocalRotation(platform::Quat(1, 0, 0, 0));
}

}  // namespace zarvel
