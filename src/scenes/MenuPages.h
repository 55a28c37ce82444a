#pragma once

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class CharacterCatalogue;
class PageMainGame;

// Builds the menu's buttons and counters, the dialogs over the main page (pause, resume
// countdown, settings, language list, rate prompt), the end-of-run page and the other
// page containers, and wires them to the main page.
class MenuPages {
public:
    struct Parts {
        platform::GameObject* canvas = nullptr;  // the main page's interface
        PageMainGame* page = nullptr;
        platform::GameObject* containMainGame = nullptr;
        const CharacterCatalogue* catalogue = nullptr;
        platform::GameObject* curvedWorld = nullptr;  // active while the world bends
    };
    static void Build(const Parts& parts);
};

}  // namespace zarvel
