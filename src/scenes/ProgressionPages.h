#pragma once

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class PageMainGame;
class PageMainMenu;

// Builds the missions and challenge panels, the free-reward dialogs, the mystery box page,
// the first-run bonus dialog and the run's mission, letter and reward panels.
class ProgressionPages {
public:
    // The menu's dialogs; before the menu's buttons, which link to them.
    static void BuildDialogs(platform::GameObject* canvas, PageMainGame* page, PageMainMenu* menu);
    // The rest; after the menu, whose counters the free rewards update.
    static void BuildPages(platform::GameObject* canvas, PageMainGame* page, PageMainMenu* menu);
};

}  // namespace zarvel
