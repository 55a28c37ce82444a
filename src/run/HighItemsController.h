#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// Lays coin lanes in the air ahead of a flying runner (jetpack, hoverbike, trampoline),
// with the odd power-up beside them, from pools that live as long as the game.
class HighItemsController : public platform::Behaviour {
public:
    float heighItems = 27.0f;
    float farMaxItems = 50.0f;
    platform::Vec2 rangeChange{15, 30};
    int percentItems = 5;
    std::vector<platform::GameObject*> listCoins;
    std::vector<platform::GameObject*> listItems;
    // Pickup effects, each a PlayParticle: sparkles attached to coins as they are revealed,
    // and the bursts of a coin or another pickup taken.
    std::vector<platform::GameObject*> listParCoins;
    std::vector<platform::GameObject*> listParEatCoins, listParEatItems;
    bool lockAllItem = true;
    int oldIndexCoins = 0;
    int runCoinLane = 0;
    int totalCoinLane = 15;
    int indexLane = 0;
    int oldLane = 0;
    float distance = 5.0f;

    HighItemsController();
    ~HighItemsController() override;
    void FixedUpdate() override;
    // Hides every air coin and air power-up.
    void ResetAllItems();
    // The first idle effect of its pool plays at the point; when all are busy nothing plays,
    // not even the sound.
    void PlayEffectEatCoins(platform::Vec3 pointShow);
    void PlayEffectEatItems(platform::Vec3 pointShow);
    // The first idle sparkle is attached to the revealed coin and plays.
    void PlayEffectCoin(platform::GameObject* parent);
    // An effect object that is going away leaves the pools.
    void ForgetEffect(platform::GameObject* effect);
    // The one on the shared pool object, when it exists.
    static HighItemsController* Current();

private:
    // The one there is: asked for at every coin taken and shown, so not searched for.
    static inline HighItemsController* current_ = nullptr;
    void Place(platform::GameObject* go, float x);
    void PlaceItems();
    int DrawLaneLength() const;
};

}  // namespace zarvel
