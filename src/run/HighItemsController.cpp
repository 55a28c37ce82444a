#include "run/HighItemsController.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"
#include "run/ItemInformation.h"
#include "run/PlayParticle.h"
#include "run/PowerUp.h"
#include "run/TerrainController.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::Random;

namespace {
bool Flying() {
    return PowerUp::AnyFlight();
}
}  // namespace

HighItemsController* HighItemsController::Current() {
    return current_;
}

// Known from its making, whether or not its holder is active yet.
HighItemsController::HighItemsController() {
    current_ = this;
}

HighItemsController::~HighItemsController() {
    if (current_ == this) current_ = nullptr;
}

namespace {
// The first effect of a pool that is not playing.
PlayParticle* Idle(const std::vector<GameObject*>& pool) {
    for (GameObject* go : pool)
        if (auto* fx = go->GetComponent<PlayParticle>(); fx && !fx->IsPlay()) return fx;
    return nullptr;
}
}  // namespace

void HighItemsController::PlayEffectEatCoins(platform::Vec3 pointShow) {
    if (auto* fx = Idle(listParEatCoins)) {
        fx->transform().SetPosition(pointShow);
        fx->Play(true);
    }
}

void HighItemsController::PlayEffectEatItems(platform::Vec3 pointShow) {
    if (auto* fx = Idle(listParEatItems)) {
        fx->transform().SetPosition(pointShow);
        fx->Play(false);
    }
}

void HighItemsController::PlayEffectCoin(GameObject* parent) {
    if (!parent) return;
    if (auto* fx = Idle(listParCoins)) {
        fx->transform().SetParent(&parent->transform(), false);
        fx->transform().SetLocalPosition(platform::Vec3(0));
        fx->gameObject()->SetActive(true);
        fx->Play(false);
    }
}

void HighItemsController::ForgetEffect(GameObject* effect) {
    for (auto* list : {&listParCoins, &listParEatCoins, &listParEatItems})
        std::erase(*list, effect);
}

int HighItemsController::DrawLaneLength() const {
    return Random::Range(int(std::nearbyint(rangeChange.x)), int(std::nearbyint(rangeChange.y)));
}

// Takes the pooled objects back from the segments they ride on, so none stays attached to the
// track. With every coin hidden and the index at 0, the next flight starts a fresh lane.
void HighItemsController::ResetAllItems() {
    for (auto* list : {&listCoins, &listItems})
        for (GameObject* go : *list) {
            if (auto* item = go->GetComponent<ItemInformation>()) item->ResetItem();
            go->transform().SetParent(&transform(), false);
            go->SetActive(false);
        }
    oldIndexCoins = 0;
}

void HighItemsController::Place(GameObject* go, float x) {
    auto* terrain = TerrainController::Main();
    go->transform().SetParent(nullptr, false);
    go->transform().SetPosition({x, heighItems, farMaxItems});
    go->SetActive(true);
    // CallStart reads the world z and may hide the object again, so it runs after the position is
    // set and the object activated.
    if (auto* item = go->GetComponent<ItemInformation>()) item->CallStart();
    // Riding on the newest segment, the coin comes toward the runner with the track.
    if (terrain && !terrain->listShowTerrain.empty())
        go->transform().SetParent(&terrain->listShowTerrain.back()->transform(), true);
}

void HighItemsController::FixedUpdate() {
    if (Modules::statusGame != StatusGame::play) return;
    if (!Flying()) {
        if (!lockAllItem) {
            ResetAllItems();
            lockAllItem = true;
        }
        return;
    }
    lockAllItem = false;
    if (listCoins.empty()) return;
    GameObject* last = listCoins[size_t(oldIndexCoins) % listCoins.size()];
    if (!last->activeSelf()) {
        // A new flight starts a lane.
        Place(last, float(indexLane) * 5);
        runCoinLane = 1;
        totalCoinLane = DrawLaneLength();
        return;
    }
    // With the defaults, the next coin waits until the last one has come from z 50 to 45.
    if (last->transform().position().z > farMaxItems - distance) return;
    int free = -1;
    for (size_t i = 0; i < listCoins.size() && free < 0; ++i)
        if (!listCoins[i]->activeSelf()) free = int(i);
    if (free < 0) return;
    float x = float(indexLane) * 5;
    // Lanes change only between the middle and a side, so the non-zero one of the two gives the
    // midpoint: from 0 to 1, or from 1 to 0, x is 2.5.
    if (oldLane != indexLane) {
        // The first coin after a lane change sits between the two lanes.
        x = float(indexLane != 0 ? indexLane : oldLane) * 2.5f;
        oldLane = indexLane;
    }
    Place(listCoins[size_t(free)], x);
    oldIndexCoins = free;
    ++runCoinLane;
    PlaceItems();
    if (runCoinLane >= totalCoinLane) {
        oldLane = indexLane;
        indexLane = indexLane == 0 ? (Random::Range(0, 2) == 0 ? -1 : 1) : 0;
        runCoinLane = 1;
        totalCoinLane = DrawLaneLength();
    }
}

void HighItemsController::PlaceItems() {
    const int middle = int(std::nearbyint(rangeChange.x / 2));
    if (runCoinLane != middle) return;
    if (!(Random::Range(0, 100) < percentItems || Modules::useJumper)) return;
    std::vector<GameObject*> candidates;
    for (GameObject* go : listItems) {
        if (go->activeSelf()) continue;
        auto* item = go->GetComponent<ItemInformation>();
        const bool flight = item && PowerUp::Of(item->typeItem).timerInFlight;
        if (flight && !Modules::useJumper) continue;
        candidates.push_back(go);
    }
    int sides = Modules::useJumper ? 1 : Random::Range(0, 2);
    std::vector<int> lanes;
    if (sides == 1 && candidates.size() >= 2) {
        lanes = indexLane == -1  ? std::vector<int>{0, 1}
                : indexLane == 1 ? std::vector<int>{0, -1}
                                 : std::vector<int>{-1, 1};
    } else if (sides == 0 && !candidates.empty()) {
        lanes = {indexLane == 0 ? (Random::Range(0, 2) == 0 ? -1 : 1) : 0};
    }
    for (int lane : lanes) {
        const int pick = Random::Range(0, int(candidates.size()));
        GameObject* go = candidates[size_t(pick)];
        candidates.erase(candidates.begin() + pick);
        Place(go, float(lane) * 5);
    }
}

}  // namespace zarvel
