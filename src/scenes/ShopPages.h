#pragma once
#include <vector>

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class CharacterCatalogue;
class PageMainGame;

// Builds the shop and the characters page into their page containers (each with its
// "MainCamera" child and "Canvas"), wired to the main page for PLAY and HOME.
class ShopPages {
public:
    // Prices of the shop's single-use goods, as their labels show them. A good run pays a
    // few hundred coins, so a hoverboard takes two or three of them.
    static constexpr int kPriceHoverboard = 1000, kPriceChestBox = 500, kPriceHeadStart = 2000,
                         kPriceScoreBooster = 1500;

    // Returns the two pages' canvases, for the keyboard focus.
    static std::vector<platform::GameObject*> Build(platform::GameObject* containShopItem,
                                                    platform::GameObject* containHeroConstruct,
                                                    PageMainGame* page,
                                                    const CharacterCatalogue* catalogue);
};

}  // namespace zarvel
