// A shopping spree killed at random moments: every purchase lands whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "progression/ShopLedger.h"
#include "state/ModulesToJson.h"
#include "state/StateFixture.h"

namespace zarvel {
namespace {

using platform::PlayerPrefs;

constexpr int kKills = 40;
// One billion still fits a 32-bit int and dwarfs the one-off goods: the heroes below cost 110000
// together and the boards 93000.
constexpr int kStartCoins = 1000000000;
constexpr int kPriceBoard = 1000, kPriceHeadStart = 2000, kPriceBooster = 1500;

struct Item {
    const char* code;
    int price;
};
// The tables start at "002" because "001" is owned from the start. Each price is both what BuyStep
// pays and what UnlockedValue adds up later, so the two sides cannot drift apart.
constexpr Item kHeroes[] = {{"002", 6000},  {"003", 9000},  {"004", 12000},
                            {"005", 18000}, {"006", 25000}, {"007", 40000}};
// Board "002" costs 0, so buying it raises the purchase count but leaves the sum spent as it was.
constexpr Item kBoards[] = {{"002", 0},     {"003", 4000},  {"004", 6000},
                            {"005", 8000},  {"006", 10000}, {"007", 12000},
                            {"008", 15000}, {"009", 18000}, {"010", 20000}};

// Whatever is not owned yet, in catalogue order.
template <size_t N>
const Item* NextToUnlock(const Item (&items)[N], const StringList& owned) {
    for (const Item& item : items)
        if (std::find(owned.begin(), owned.end(), item.code) == owned.end()) return &item;
    return nullptr;
}

template <size_t N>
long UnlockedValue(const Item (&items)[N], const StringList& owned) {
    long sum = 0;
    for (const Item& item : items)
        if (std::find(owned.begin(), owned.end(), item.code) != owned.end()) sum += item.price;
    return sum;
}

int* Levels[] = {&Modules::levelUpgradeRocket, &Modules::levelUpgradePower,
                 &Modules::levelUpgradeMagnet, &Modules::levelUpgradeXPoint,
                 &Modules::levelUpgradeCable,  &Modules::levelUpgradeSkis};

// Goods are measured against this baseline. Upgrade levels and unlock lists have none: Bought
// counts them from level 0 and from one owned entry.
struct Counts {
    int skis, headStart, booster;
};

// What the saved state says was bought since the start, and what it cost.
struct Ledger {
    long purchases = 0, spent = 0;
};

// Rebuilds the bill from the loaded state alone. Two hoverboards and one upgrade at level 2 give 4
// purchases and 2 * 1000 + 500 + 1000 = 3500 coins.
Ledger Bought(const Counts& start) {
    Ledger l;
    l.purchases = (Modules::totalSkis - start.skis) + (Modules::totalHeadStart - start.headStart) +
                  (Modules::totalScoreBooster - start.booster);
    l.spent = long(Modules::totalSkis - start.skis) * kPriceBoard +
              long(Modules::totalHeadStart - start.headStart) * kPriceHeadStart +
              long(Modules::totalScoreBooster - start.booster) * kPriceBooster;
    for (int* level : Levels)
        for (int i = 0; i < *level; ++i) {
            // Going from level i to i + 1 cost UpgradePrice(i), so a level of n stands for n
            // purchases at rising prices.
            ++l.purchases;
            l.spent += long(ShopLedger::UpgradePrice(i));
        }
    l.purchases +=
        long(Modules::listHeroUnlock.size() - 1) + long(Modules::listSkisUnlock.size() - 1);
    l.spent += UnlockedValue(kHeroes, Modules::listHeroUnlock) +
               UnlockedValue(kBoards, Modules::listSkisUnlock);
    return l;
}

// One purchase of the spree; false when that step had nothing left to buy.
bool BuyStep(long step) {
    using R = ShopLedger::Result;
    switch (step % 7) {
        case 0:
            return ShopLedger::BuyGood(2, kPriceBoard) == R::bought;
        case 1:
            return ShopLedger::BuyGood(4, kPriceHeadStart) == R::bought;
        case 2:
            return ShopLedger::BuyGood(5, kPriceBooster) == R::bought;
        case 3:
        case 4: {
            // The code moves on once per seven steps, so cases 3 and 4 buy two levels of the same
            // upgrade: steps 3 and 4 take code 0, steps 10 and 11 code 1. The price is read afresh
            // each time because the first purchase raises it.
            const int code = int(step / 7 % 6);
            const int price = int(ShopLedger::UpgradePrice(ShopLedger::UpgradeLevel(code)));
            return ShopLedger::BuyUpgrade(code, price) == R::bought;
        }
        case 5: {
            const Item* next = NextToUnlock(kHeroes, Modules::listHeroUnlock);
            return next && ShopLedger::BuyHero(next->code, next->price) == R::bought;
        }
        default: {
            const Item* next = NextToUnlock(kBoards, Modules::listSkisUnlock);
            return next && ShopLedger::BuySkis(next->code, next->price) == R::bought;
        }
    }
}

class PurchaseDurability : public test::StateFixture {};

TEST_F(PurchaseDurability, KilledMidSpreeNoCoinsGoWithoutTheGoodNorTheGoodWithoutItsPrice) {
    Launch();
    const Counts start{Modules::totalSkis, Modules::totalHeadStart, Modules::totalScoreBooster};
    Modules::totalCoin = kStartCoins;
    Modules::SaveCoin();
    // Closed before each fork, so the child opens the store for itself and the parent later reads
    // what the child left on disk.
    PlayerPrefs::Close();

    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    long reported = 0, step = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // _exit skips the exit handlers and stdio buffers inherited from the parent. An exit
            // by code also fails the WIFSIGNALED check below.
            if (!PlayerPrefs::Open(dir.path()).empty()) _exit(3);
            Launch();
            // Only the kill ends this loop. The byte goes out after the purchase has returned, so
            // the bytes never outnumber the finished purchases.
            for (long s = step;; ++s)
                if (BuyStep(s) && write(fds[1], "b", 1) != 1) _exit(4);
        }
        // With the parent's own write end left open, the read loop below would never see the end
        // of the pipe.
        close(fds[1]);
        usleep(useconds_t(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the spree stopped by itself: " << status;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) reported += n;
        close(fds[0]);
        // 13 is 6 modulo 7, so successive rounds begin with cases 0, 6, 5 and so on.
        step += 13;  // the next spree starts elsewhere in the shop

        ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");
        ASSERT_TRUE(PlayerPrefs::IntegrityOk());
        Launch();
        const Ledger l = Bought(start);
        // Coins taken without the good make this sum too small, and a good without its price makes
        // it too large.
        EXPECT_EQ(long(Modules::totalCoin) + l.spent, kStartCoins)
            << "coins and goods disagree after kill " << round;
        // Every purchase that returned is there; at most the one cut short is beyond them.
        EXPECT_GE(l.purchases, reported) << "after kill " << round;
        // The kill can fall between the saving of a purchase and the writing of its byte, hence
        // the one extra.
        EXPECT_LE(l.purchases, reported + 1) << "after kill " << round;
        // Taking over the real count keeps an unreported purchase from using up the next round's
        // allowance of one.
        reported = l.purchases;
        PlayerPrefs::Close();
    }
    // Guards against a run in which the kills came so early that the checks above compared almost
    // nothing.
    EXPECT_GT(reported, kKills) << "too few purchases returned before the kills";
}

// Every kind of purchase the disk refuses: refused as not saved, and neither the registry
// nor the store has changed; the same purchase goes through once the disk takes bytes again.
TEST_F(PurchaseDurability, APurchaseTheDiskRefusesChangesNothing) {
    using R = ShopLedger::Result;
    struct Case {
        const char* what;
        std::function<R()> buy;
    } cases[] = {
        {"a board", [] { return ShopLedger::BuyGood(2, kPriceBoard); }},
        {"a headstart", [] { return ShopLedger::BuyGood(4, kPriceHeadStart); }},
        {"a box", [] { return ShopLedger::BuyGood(3, 500); }},
        {"a magnet level", [] { return ShopLedger::BuyUpgrade(2, 500); }},
        {"a character", [] { return ShopLedger::BuyHero("003", 9000); }},
        {"a board design", [] { return ShopLedger::BuySkis("004", 6000); }},
        {"choosing an owned character", [] { return ShopLedger::BuyHero("002", 6000); }},
    };
    Launch();
    Modules::totalCoin = 50000;
    Modules::SaveCoin();
    Modules::listHeroUnlock = {"001", "002"};
    Modules::SaveListHeroUnlock();
    const std::string savedKeys[] = {"SaveCoin",       "SaveSkis",      "SaveHeadStart",
                                     "SaveLevelMagnet", "SaveHeroUnlock", "SaveSkisUnlock",
                                     "SaveBodyHero",    "SaveSkisHero"};
    for (const auto& c : cases) {
        const std::string before = ModulesToJson().dump();
        std::map<std::string, std::string> stored;
        for (const auto& key : savedKeys) stored[key] = Stored(key);

        PlayerPrefs::SimulateFullDisk(true);
        const R refused = c.buy();
        PlayerPrefs::SimulateFullDisk(false);
        EXPECT_EQ(refused, R::notSaved) << c.what;
        EXPECT_EQ(ModulesToJson().dump(), before) << c.what << ": the registry changed";
        for (const auto& key : savedKeys) EXPECT_EQ(Stored(key), stored[key]) << c.what << key;

        EXPECT_EQ(c.buy(), R::bought) << c.what;
        const int coins = Modules::totalCoin;
        Launch();
        EXPECT_EQ(Modules::totalCoin, coins) << c.what << ": what the screen shows is saved";
    }
}

}  // namespace
}  // namespace zarvel
