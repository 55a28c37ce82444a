#pragma once
#include <string>

namespace zarvel {

// Every coin purchase of the shop and the characters page: the balance and the good are
// changed and written together in one store transaction, so a crash between the two
// writes can neither spend coins for nothing nor hand out a good for free. A transaction
// that does not land (a full disk, say) changes nothing, in the store or in the registry.
class ShopLedger {
public:
    // notSaved: the store refused the purchase; nothing changed.
    enum class Result { bought, notEnough, atMaximum, notSaved };

    // Single-use goods by shop code: 2 hoverboard, 4 headstart, 5 score booster (3, the
    // mystery box, raises no count and has no cap).
    static int GoodCount(int codeItem);
    static int GoodCap(int codeItem);
    static Result BuyGood(int codeItem, int price);
    // The catalogue's price of a good (-1 when it sells none), and a purchase at that price;
    // a good without a price is not sold (notSaved).
    static int GoodPrice(int codeItem);
    static Result BuyGood(int codeItem);

    // Upgrade levels by shop code: 0 jetpack, 1 super sneaker, 2 magnet, 3 multiplier,
    // 4 hoverbike, 5 hoverboard.
    static int UpgradeLevel(int codeItem);
    // 2^(level+1) x 250, capped at maxCost.
    static float UpgradePrice(int level, float maxCost = 256000.0f);
    static Result BuyUpgrade(int codeItem, int price);
    // The next level's price of an upgrade in whole coins, and a purchase at that price.
    static int NextUpgradePrice(int codeItem, float maxCost = 256000.0f);
    static Result BuyNextLevel(int codeItem, float maxCost = 256000.0f);

    // Characters and hoverboard designs: unlocks the code and makes it the one in use.
    // A code already owned is only chosen, for free.
    static Result BuyHero(const std::string& code, int price);
    static Result BuySkis(const std::string& code, int price);

    // The mystery box: only the coins.
    static Result BuyCoinsOnly(int price);
};

}  // namespace zarvel
