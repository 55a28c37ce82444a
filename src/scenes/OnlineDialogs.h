#pragma once

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class PageMainGame;
class PageMainMenu;

// The race's objects on the main page: the network manager, the race camera and its
// small picture, the quick-match dialog, the other racer's panel on the run display,
// the result banner and the result dialog.
class OnlineDialogs {
public:
    static void Build(platform::GameObject* canvas, PageMainGame* page, PageMainMenu* menu);
};

}  // namespace zarvel
