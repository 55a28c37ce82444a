#include "run/BarrierController.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "run/ItemInformation.h"
#include "run/PowerUp.h"
#include "run/TrackRandom.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;

namespace {

// Whether an object placed in front of the runner before the run is under way may show:
// only beyond the take-off range.
bool PlacementAllowed(float nearZ) {
    switch (Modules::statusGame) {
        case StatusGame::play:
            return true;
        case StatusGame::menu:
        case StatusGame::start:
        case StatusGame::flyScene:
            return nearZ > Modules::rangeTakeOff;
        case StatusGame::bonusEffect:
            return Modules::useBonus || nearZ > Modules::rangeTakeOff;
        default:
            return false;
    }
}

}  // namespace

bool BarrierController::PlacementShows(float nearZ) {
    return Modules::gameGuide != GameGuide::YES && PlacementAllowed(nearZ);
}

void BarrierController::StartOther(GameObject* other) {
    if (!other) return;
    other->SetActive(true);
    if (auto* b = other->GetComponent<BarrierController>()) {
        b->CallStart();
        return;
    }
    if (auto* i = other->GetComponent<ItemInformation>()) {
        i->CallStart();
        return;
    }
    // With neither component on the object itself, its direct children are switched on and
    // started; deeper levels are not searched.
    for (auto* child : other->transform().children()) {
        GameObject* go = child->gameObject();
        go->SetActive(true);
        if (auto* b = go->GetComponent<BarrierController>())
            b->CallStart();
        else if (auto* i = go->GetComponent<ItemInformation>())
            i->CallStart();
    }
}

void BarrierController::CallStart() {
    ++countCallStart;
    startNow = false;
    const float nearZ = transform().position().z - lengthBarrier * 0.5f;
    if (!PlacementShows(nearZ) ||
        (PowerUp::AnyTimedFlight() && lengthBarrier <= 3)) {
        gameObject()->SetActive(false);
        return;
    }
    if (TrackRandom::Range(0, 100) < percentShow) {
        // Lights off until the horn, live from now on.
        if (listLights) listLights->SetActive(false);
        statusPlay = false;
        hornPlayed = false;
        startNow = true;
        return;
    }
    StartOther(objectOther);
    gameObject()->SetActive(false);
}

void BarrierController::FixedUpdate() {
    if (!startNow || Modules::statusGame != StatusGame::play) return;
    platform::Vec3 p = transform().position();
    const float nearZ = p.z - lengthBarrier * 0.5f;
    if (nearZ <= Modules::rangeRunObj && speedMove != 0) {
        p.z += speedMove * Modules::speedGame;
        transform().SetPosition(p);
    }
    if (nearZ <= -lengthBarrier - Modules::rangeHireBack - farMoreHide) {
        startNow = false;
        gameObject()->SetActive(false);
        return;
    }
    if (!statusPlay && p.z <= distancePlay) {
        statusPlay = true;
        GameObject* hero = Modules::mainCharacter.get();
        if (!hero) return;
        const platform::Vec3 h = hero->transform().position();
        // Horn and lights only for a train in the runner's lane or the next one.
        if (std::fabs(h.y - p.y) <= 7 && std::fabs(h.x - p.x) <= 5 &&
            platform::Random::Range(0, 100) < percentPlay) {
            Modules::PlayAudioClipFree(audioHorn ? audioHorn : Modules::audioHorn, false);
            if (listLights) listLights->SetActive(true);
            hornPlayed = true;
        }
    }
}

}  // namespace zarvel
