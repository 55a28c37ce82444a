#pragma once
#include <string>

namespace zarvel {

// The "shell" section of the state dump: the active page, the open dialogs, the game's
// time scale, what the settings act on (music, bending, sky), the addresses a headless run
// would have handed to the browser and whether the game asked to quit.
class ShellState {
public:
    // headless: the browser is never started; the addresses are only recorded.
    static void Install(bool headless);
    // The main page shows its menu.
    static bool MenuIsUp();
    // Switches from the main page to the page container of that name.
    static bool ShowPage(const std::string& container);
    // Whether ShowPage knows a page container of that name, and the names it knows.
    static bool IsShowablePage(const std::string& container);
    static std::string ShowablePages();
};

}  // namespace zarvel
