#include "progression/ShopLedger.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progression/ShopCatalogue.h"
#include "run/PowerUp.h"
#include "state/Modules.h"

namespace zarvel {

namespace {

// Points at the live values in Modules, so count and cap are current at each read and an increment
// through count changes the game state directly.
struct Good {
    int* count;
    const int* cap;
    void (*save)();
};

// On an unknown code out is left unset, so callers must test the result before reading it.
bool GoodOf(int codeItem, Good& out) {
    switch (codeItem) {
        case 2:
            out = {&Modules::totalSkis, &Modules::maxHoverboard, &Modules::SaveSkis};
            return true;
        case 4:
            out = {&Modules::totalHeadStart, &Modules::maxHeadstart, &Modules::SaveHeadStart};
            return true;
        case 5:
            out = {&Modules::totalScoreBooster, &Modules::maxScorebooster,
                   &Modules::SaveScoreBooster};
            return true;
        default:
            return false;
    }
}

struct Level {
    int* level;
    void (*save)();
};

// The upgrade rows are the power-ups' own (PowerUp::upgradeRow).
bool LevelOf(int codeItem, Level& out) {
    const PowerUp* powerUp = PowerUp::OfUpgradeRow(codeItem);
    if (!powerUp || !powerUp->levelUpgrade || !powerUp->saveLevel) return false;
    out = {powerUp->levelUpgrade, powerUp->saveLevel};
    return true;
}

// Coins off and the good's own writes, all in one transaction. The registry keeps the
// purchase only when that transaction lands: otherwise the coins and every field the grant
// touched go back (undo) to what the store still holds, so the screen never shows a purchase
// the next start would not find, and no later write saves a half of it.
template <class Grant, class Undo>
ShopLedger::Result Spend(int price, Grant&& grant, Undo&& undo) {
    const int coins = Modules::totalCoin;
    platform::PlayerPrefs::Batch batch;
    if (!batch.active()) return ShopLedger::Result::notSaved;
    Modules::totalCoin -= price;
    Modules::SaveCoin();
    grant();
    if (batch.Commit()) return ShopLedger::Result::bought;
    Modules::totalCoin = coins;
    undo();
    return ShopLedger::Result::notSaved;
}

bool Owns(const StringList& list, const std::string& code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

ShopLedger::Result Unlock(const std::string& code, int price, StringList& unlocked,
                          std::string& inUse, void (*saveList)(), void (*saveUse)()) {
    const std::string wasInUse = inUse;
    if (Owns(unlocked, code)) {
        platform::PlayerPrefs::Batch batch;
        if (!batch.active()) return ShopLedger::Result::notSaved;
        inUse = code;
        saveUse();
        if (batch.Commit()) return ShopLedger::Result::bought;
        inUse = wasInUse;
        return ShopLedger::Result::notSaved;
    }
    if (Modules::totalCoin < price) return ShopLedger::Result::notEnough;
    return Spend(
        price,
        [&] {
            unlocked.push_back(code);
            saveList();
            inUse = code;
            saveUse();
        },
        [&] {
            unlocked.pop_back();
            inUse = wasInUse;
        });
}

}  // namespace

// Returns 0 for an unknown code too, which looks the same as owning none.
int ShopLedger::GoodCount(int codeItem) {
    Good g;
    return GoodOf(codeItem, g) ? *g.count : 0;
}

int ShopLedger::GoodCap(int codeItem) {
    Good g;
    return GoodOf(codeItem, g) ? *g.cap : 0;
}

ShopLedger::Result ShopLedger::BuyGood(int codeItem, int price) {
    if (Modules::totalCoin < price) return Result::notEnough;
    Good g;
    if (!GoodOf(codeItem, g)) return BuyCoinsOnly(price);
    if (*g.count >= *g.cap) return Result::atMaximum;
    const int had = *g.count;
    return Spend(
        price,
        [&] {
            ++*g.count;
            g.save();
        },
        [&] { *g.count = had; });
}

int ShopLedger::GoodPrice(int codeItem) {
    return ShopCatalogue::GoodPrice(codeItem);
}

ShopLedger::Result ShopLedger::BuyGood(int codeItem) {
    const int price = GoodPrice(codeItem);
    if (price < 0) {
        platform::Log::Get().error("the shop catalogue has no price for good {}; not sold",
                                   codeItem);
        return Result::notSaved;
    }
    return BuyGood(codeItem, price);
}

int ShopLedger::UpgradeLevel(int codeItem) {
    Level l;
    return LevelOf(codeItem, l) ? *l.level : 0;
}

float ShopLedger::UpgradePrice(int level, float maxCost) {
    // Level 0 costs 2 x 250 = 500 and level 3 costs 16 x 250 = 4000; level 9 reaches the default
    // cap of 256000 exactly.
    return std::min(std::pow(2.0f, float(level + 1)) * 250.0f, maxCost);
}

ShopLedger::Result ShopLedger::BuyUpgrade(int codeItem, int price) {
    if (Modules::totalCoin < price) return Result::notEnough;
    Level l;
    if (!LevelOf(codeItem, l) || *l.level >= Modules::maxLevelItem) return Result::atMaximum;
    const int had = *l.level;
    return Spend(
        price,
        [&] {
            ++*l.level;
            l.save();
        },
        [&] { *l.level = had; });
}

int ShopLedger::NextUpgradePrice(int codeItem, float maxCost) {
    return int(std::lround(UpgradePrice(UpgradeLevel(codeItem), maxCost)));
}

ShopLedger::Result ShopLedger::BuyNextLevel(int codeItem, float maxCost) {
    return BuyUpgrade(codeItem, NextUpgradePrice(codeItem, maxCost));
}

ShopLedger::Result ShopLedger::BuyHero(const std::string& code, int price) {
    return Unlock(code, price, Modules::listHeroUnlock, Modules::codeHeroUse,
                  &Modules::SaveListHeroUnlock, &Modules::SaveBodyHero);
}

ShopLedger::Result ShopLedger::BuySkis(const std::string& code, int price) {
    return Unlock(code, price, Modules::listSkisUnlock, Modules::codeSkisUse,
                  &Modules::SaveListSkisUnlock, &Modules::SaveSkisHero);
}

ShopLedger::Result ShopLedger::BuyCoinsOnly(int price) {
    if (Modules::totalCoin < price) return Result::notEnough;
    return Spend(price, [] {}, [] {});
}

}  // namespace zarvel
