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
    // Returns the two pages' canvases, for the keyboard focus.
    static std::vector<platform::GameObject*> Build(platform::GameObject* containShopItem,
                                                    platform::GameObject* containHeroConstruct,
                                                    PageMainGame* page,
                                                    const CharacterCatalogue* catalogue);
};

}  // namespace zarvel
