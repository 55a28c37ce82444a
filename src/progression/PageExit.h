#pragma once

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class PageMainGame;

// The ways back from the shop and the characters page to the main page.
class PageExit {
public:
    // PLAY: back to the main page and straight into a run; a finished run (or a new
    // character) rebuilds the menu world first.
    static void Play(platform::GameObject* from, PageMainGame* main);
    // HOME and the back key: back to the menu.
    static void GoHome(platform::GameObject* from, PageMainGame* main);
};

}  // namespace zarvel
