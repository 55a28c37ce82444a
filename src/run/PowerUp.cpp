#include "run/PowerUp.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "run/HeroController.h"
#include "run/MagnetController.h"
#include "state/Modules.h"

namespace zarvel {

namespace {

using H = HeroController;
using T = TypeItems;
using L = AllLanguages;

platform::GameObject* ShoeLeft() {
    return Modules::itemShoeLeft.get();
}
platform::GameObject* ShoeRight() {
    return Modules::itemShoeRight.get();
}
platform::GameObject* MagnetModel() {
    return Modules::itemMagnet.get();
}
platform::GameObject* RocketModel() {
    return Modules::itemRocket.get();
}
platform::GameObject* CableModel() {
    return Modules::itemCable.get();
}

}  // namespace

std::span<const PowerUp> PowerUp::All() {
    // One row per kind, in the order of TypeItems.
    static const PowerUp kTable[] = {
        {.kind = T::coin, .pickUp = &H::TakeCoin, .pickupModel = "Coin"},
        {.kind = T::key,
         .pickUp = &H::TakeStock,
         .stock = &Modules::totalKey,
         .saveStock = &Modules::SaveKey,
         .pickupModel = "Key"},
        {.kind = T::sneaker,
         .pickUp = &H::TakeTimed,
         .active = &Modules::usePower,
         .timeUse = &Modules::timeUsePower,
         .levelUpgrade = &Modules::levelUpgradePower,
         .end = &H::EndPowerItem,
         .timerEnds = true,
         .endsOnBonusRoad = true,
         .worn = {{&ShoeLeft, "ShoeLeft", int(TypeMagnet::sneaker)}, {&ShoeRight, "ShoeRight", -1}},
         .iconIndex = 1,
         .iconArt = "icon_sneakers",
         .iconColor = 0x80ed99,
         .upgradeRow = 1,
         .upgradeName = "ItemSneaker",
         .upgradeTitle = &L::shopSneaker,
         .saveLevel = &Modules::SaveLevelPower,
         .pickupModel = "PickupSneakers"},
        {.kind = T::magnet,
         .pickUp = &H::TakeTimed,
         .active = &Modules::useMagnet,
         .timeUse = &Modules::timeUseMagnet,
         .levelUpgrade = &Modules::levelUpgradeMagnet,
         .onStart = &H::SetAniAddMagnet,
         .end = &H::RemoveMagnetItem,
         .timerEnds = true,
         .endsOnBonusRoad = true,
         .worn = {{&MagnetModel, "Magnet", int(TypeMagnet::magnet)}},
         .iconIndex = 2,
         .iconArt = "icon_magnet",
         .iconColor = 0xe63946,
         .upgradeRow = 2,
         .upgradeName = "ItemMagnet",
         .upgradeTitle = &L::shopCoinMagnet,
         .saveLevel = &Modules::SaveLevelMagnet,
         .pickupModel = "PickupMagnet"},
        {.kind = T::jetpack,
         .pickUp = &H::TakeFlight,
         .active = &Modules::useRocket,
         .timeUse = &Modules::timeUseRocket,
         .levelUpgrade = &Modules::levelUpgradeRocket,
         .onStart = &H::SetAniAddRocket,
         .end = &H::RemoveRocketItem,
         .flight = true,
         .flightEffect = 1.0f,
         .timerInFlight = true,
         .endsOnBonusRoad = true,
         .worn = {{&RocketModel, "Rocket", -1}},
         .iconIndex = 3,
         .iconArt = "icon_jetpack",
         .iconColor = 0xff9f1c,
         .upgradeRow = 0,
         .upgradeName = "ItemJetpack",
         .upgradeTitle = &L::shopJetpack,
         .saveLevel = &Modules::SaveLevelRocket,
         .pickupModel = "PickupJetpack"},
        {.kind = T::trampoline,
         .pickUp = &H::TakeJumper,
         .active = &Modules::useJumper,
         .onStart = &H::SetAniAddJumper,
         .end = &H::RemoveJumperItem,
         .flight = true,
         .flightEffect = 0.75f,
         .pickupModel = "Trampoline"},
        {.kind = T::xpoint,
         .pickUp = &H::TakeTimed,
         .active = &Modules::useXPoint,
         .timeUse = &Modules::timeUseXPoint,
         .levelUpgrade = &Modules::levelUpgradeXPoint,
         .onStart = &H::AddXPointBonus,
         .end = &H::EndXPointItem,
         .timerEnds = true,
         .endsOnBonusRoad = true,
         .iconIndex = 4,
         .iconArt = "icon_multiplier",
         .iconColor = 0xffd60a,
         .upgradeRow = 3,
         .upgradeName = "ItemMultiplier",
         .upgradeTitle = &L::shop2xMultiplier,
         .saveLevel = &Modules::SaveLevelXPoint,
         .pickupModel = "PickupMultiplier"},
        // Taken on the track it is one more board for the stock; its timer runs while a
        // board is ridden (HeroController::UseSkis), the chosen board worn as "Skis".
        {.kind = T::hoverboard,
         .pickUp = &H::TakeStock,
         .stock = &Modules::totalSkis,
         .stockCap = &Modules::maxHoverboard,
         .saveStock = &Modules::SaveSkis,
         .active = &Modules::useSkis,
         .timeUse = &Modules::timeUseSkis,
         .levelUpgrade = &Modules::levelUpgradeSkis,
         .end = &H::RemoveSkisItem,
         .timerEnds = true,
         .endsOnBonusRoad = true,
         .worn = {{nullptr, "Skis", int(TypeMagnet::hoverboard)}},
         .iconIndex = 0,
         .iconArt = "icon_hoverboard",
         .iconColor = 0x4cc9f0,
         .upgradeRow = 5,
         .upgradeName = "ItemHoverboard",
         .upgradeTitle = &L::shopHoverboard,
         .saveLevel = &Modules::SaveLevelSkis,
         .pickupModel = "PickupHoverboard"},
        {.kind = T::scoreBooster,
         .pickUp = &H::TakeScoreBooster,
         .stock = &Modules::totalScoreBooster,
         .stockCap = &Modules::maxScorebooster,
         .saveStock = &Modules::SaveScoreBooster,
         .pickupModel = "PickupScoreBooster"},
        {.kind = T::headStart,
         .pickUp = &H::TakeStock,
         .stock = &Modules::totalHeadStart,
         .stockCap = &Modules::maxHeadstart,
         .saveStock = &Modules::SaveHeadStart,
         .pickupModel = "PickupHeadStart"},
        {.kind = T::mysteryBox,
         .pickUp = &H::TakeStock,
         .stock = &Modules::totalMysteryBox,
         .pickupModel = "PickupMysteryBox"},
        {.kind = T::hoverbike,
         .pickUp = &H::TakeFlight,
         .active = &Modules::useCable,
         .timeUse = &Modules::timeUseCable,
         .levelUpgrade = &Modules::levelUpgradeCable,
         .onStart = &H::SetAniAddCable,
         .end = &H::RemoveCableItem,
         .flight = true,
         .flightEffect = 1.0f,
         .timerInFlight = true,
         .endsOnBonusRoad = true,
         .worn = {{&CableModel, "Cable", -1}},
         .iconIndex = 5,
         .iconArt = "icon_hoverbike",
         .upgradeRow = 4,
         .upgradeName = "ItemHoverbike",
         .upgradeTitle = &L::shopHoverbike,
         .saveLevel = &Modules::SaveLevelCable,
         .pickupModel = "PickupHoverbike"},
        {.kind = T::balloon, .pickUp = &H::TakeBalloonFlight, .pickupModel = "Balloon"},
        {.kind = T::missions, .pickUp = &H::TakeMissionItem, .pickupModel = "PickupMission"},
        {.kind = T::challenge, .pickUp = &H::TakeMissionItem, .pickupModel = "PickupMission"},
        {.kind = T::nextGate, .pickupModel = "NextGate"},
        {.kind = T::roadBonus,
         .pickUp = &H::TakeRoadBonus,
         .active = &Modules::useBonus,
         .pickupModel = "RoadBonus"},
        {.kind = T::boxBonus, .pickUp = &H::TakeBonusBox, .pickupModel = "BoxBonus"},
        {.kind = T::startTunner, .pickupModel = "Coin"},
        {.kind = T::endTunner, .pickupModel = "Coin"},
    };
    static_assert(std::size(kTable) == std::size(kTypeItemsNames), "one row per kind");
    return kTable;
}

const PowerUp& PowerUp::Of(TypeItems kind) {
    const auto all = All();
    const size_t i = size_t(kind);
    return i < all.size() ? all[i] : all[0];
}

const PowerUp* PowerUp::OfUpgradeRow(int row) {
    for (const PowerUp& s : All())
        if (row >= 0 && s.upgradeRow == row) return &s;
    return nullptr;
}

int PowerUp::UpgradeRows() {
    int rows = 0;
    for (const PowerUp& s : All()) rows = std::max(rows, s.upgradeRow + 1);
    return rows;
}

platform::Vec2 PowerUp::TimeItemUse() const {
    const bool ownRange = timeUse || lasts.y > 0;
    const PowerUp& own = ownRange ? *this : Of(TypeItems::hoverboard);
    const platform::Vec2 base = own.timeUse ? *own.timeUse : own.lasts;
    const float add = Modules::timeAddPerLevel * float(own.levelUpgrade ? *own.levelUpgrade : 0);
    return {base.x + add, base.y + add};
}

bool PowerUp::On() const {
    if (active) return *active;
    const HeroController* hero = HeroController::Main();
    return hero && hero->powerUps.Flag(kind);
}

namespace {
// The flights' rows, found once: they are asked about every frame by many track objects.
const std::vector<const PowerUp*>& Flights() {
    static const std::vector<const PowerUp*> flights = [] {
        std::vector<const PowerUp*> out;
        for (const PowerUp& s : PowerUp::All())
            if (s.flight) out.push_back(&s);
        return out;
    }();
    return flights;
}
}  // namespace

bool PowerUp::AnyFlight() {
    for (const PowerUp* s : Flights())
        if (s->On()) return true;
    return false;
}

bool PowerUp::AnyTimedFlight() {
    for (const PowerUp* s : Flights())
        if (s->timerInFlight && s->On()) return true;
    return false;
}

}  // namespace zarvel
