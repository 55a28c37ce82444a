#pragma once
#include <string>

namespace zarvel {

// The shop's goods and their prices, read from assets/shop/catalogue.json. The labels of
// the shop show these prices and the ledger charges them; nothing reads a price back from
// a label.
class ShopCatalogue {
public:
    static constexpr const char* kFile = "shop/catalogue.json";

    // Reads the catalogue from `file`. A missing file, bad JSON, a good without a whole
    // positive price, an unknown or repeated code is refused and the prices stay as they
    // were; the result names the file and what is wrong, "" when the prices were replaced.
    static std::string Load(const std::string& file);
    // Why the first read (from the asset folders, on first use) failed; "" when it did not.
    static const std::string& LoadError();

    // The price of a single-use good by shop code (2 hoverboard, 3 mystery box,
    // 4 headstart, 5 score booster); -1 for a code the catalogue does not sell.
    static int GoodPrice(int codeItem);
};

}  // namespace zarvel
