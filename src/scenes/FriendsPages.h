#pragma once
#include <string>

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class PageAchievement;
class PageMainGame;
class PageMainMenu;

// The social network side of the scenes: the client on the "graph" address with the
// player's sign-in kept sealed in the data directory, the controller kept across scenes,
// the main page's share and invite buttons and dialogs, the rankings page's friends tab,
// and the state dump's "social" section.
class FriendsPages {
public:
    // At start-up, once the store is open: the client.
    static void Install(const std::string& graphBase, const std::string& dataDir);
    // The controller (first time only), the dialogs and the menu's buttons.
    static void BuildDialogs(platform::GameObject* canvas, PageMainGame* page, PageMainMenu* menu);
    static void BuildFriendsTab(PageAchievement* page);
};

}  // namespace zarvel
