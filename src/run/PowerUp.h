#pragma once
#include <cstdint>
#include <span>

#include "lang/AllLanguages.h"
#include "platform/core/Math.h"
#include "run/TypeItems.h"

namespace zarvel::platform {
class GameObject;
}  // namespace zarvel::platform

namespace zarvel {

class HeroController;

// Everything the game knows of one kind of pickup, in one row: what taking it does, how long
// it lasts, what the runner wears meanwhile, its timer's icon, its upgrade row in the shop and
// its look on the track. The run, the timer panels, the shop and the track's decorator all
// read this table; a new power-up is a new row (and its assets and texts).
struct PowerUp {
    // A model worn while the power-up is on: the template (from the registry), the name the
    // copy is found by again, and the coins it pulls (a TypeMagnet, or -1 for none).
    struct Worn {
        platform::GameObject* (*model)() = nullptr;
        const char* name = nullptr;
        int typeMagnet = -1;
    };

    TypeItems kind = TypeItems::coin;

    // What taking it does (HeroController::RunFunctionItem). x is the pickup's x, useBuy true
    // when a booster button started it.
    void (HeroController::*pickUp)(const PowerUp& powerUp, float x, bool useBuy) = nullptr;

    // Goods for the stock (key, hoverboard, head start, mystery box): the registry's count,
    // its cap (null: none) and its save (null: kept for the run's end).
    int* stock = nullptr;
    const int* stockCap = nullptr;
    void (*saveStock)() = nullptr;

    // Timed power-ups: the registry's flag (null: the runner keeps it, HeroController::
    // powerUps), base duration range and upgrade level (null: none, level 0). A kind that
    // is not upgraded may give its range here instead. A kind without a range of its own
    // times like the hoverboard.
    bool* active = nullptr;
    platform::Vec2* timeUse = nullptr;
    int* levelUpgrade = nullptr;
    platform::Vec2 lasts{0, 0};
    // Called once when it turns on, after its models and flag (the running mode's side).
    void (HeroController::*onStart)() = nullptr;
    // Ends it; setAni: the runner's clip follows. Null: its flag and worn models go off.
    void (HeroController::*end)(bool setAni) = nullptr;
    // Its timer running out ends it (flights end by falling instead).
    bool timerEnds = false;
    // A flight (trampoline, jetpack, hoverbike): the other power-ups' timers stand still.
    bool flight = false;
    // The flight's speed factor, times Modules::speedAddUseRocket.
    float flightEffect = 0;
    // Its timer runs on during flights (the flights' own timers).
    bool timerInFlight = false;
    // Ended when the bonus road starts.
    bool endsOnBonusRoad = false;
    Worn worn[2] = {};

    // The timer: its icon in Modules::listIconItem (-1: none), the art that icon is drawn
    // from, and the plate's colour when the picture is missing.
    int iconIndex = -1;
    const char* iconArt = nullptr;
    uint32_t iconColor = 0xb388ff;

    // The shop's upgrade row: its place (-1: none), the row's object name, its title and the
    // registry's save of the level.
    int upgradeRow = -1;
    const char* upgradeName = nullptr;
    const TextList* upgradeTitle = nullptr;
    void (*saveLevel)() = nullptr;

    // The pickup's model on the track (the decorator's name for it).
    const char* pickupModel = "Coin";

    // The row of a kind.
    static const PowerUp& Of(TypeItems kind);
    // Every row, in the order of TypeItems.
    static std::span<const PowerUp> All();
    // The row in that upgrade place of the shop, or null.
    static const PowerUp* OfUpgradeRow(int row);
    // How many upgrade rows the shop has.
    static int UpgradeRows();

    // The duration range now: the base range plus Modules::timeAddPerLevel per level.
    platform::Vec2 TimeItemUse() const;
    // On now (for a flag the runner keeps: the playable runner's).
    bool On() const;
    // Whether a flight is on now; AnyTimedFlight: one held at height by its timer (jetpack,
    // hoverbike), not the trampoline's single jump.
    static bool AnyFlight();
    static bool AnyTimedFlight();
};

}  // namespace zarvel
