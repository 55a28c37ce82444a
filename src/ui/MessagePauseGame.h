#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Prefab;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class PageMainGame;
class PageMainMenu;

// The pause dialog: the game stands still while it is open; resume starts the countdown,
// home leaves the run with its score and coins.
class MessagePauseGame : public platform::Behaviour {
public:
    platform::GameObject* countTimeResume = nullptr;
    const platform::Prefab* effectCount = nullptr;
    platform::GameObject* butShareVideo = nullptr;
    platform::Text* textSetting = nullptr;
    platform::Text* textGoHome = nullptr;
    platform::Text* textButUpVideo = nullptr;
    // The main page, to go home, and its menu side, to open the settings over the pause.
    PageMainGame* pageMainGame = nullptr;
    PageMainMenu* pageMainMenu = nullptr;

    void Update() override;

    void ShowMessageBox();
    void UpdateLanguages();
    void ButtonCloseClick();
    void ButtonHomeClick();
    void ButtonSettingClick();
};

}  // namespace zarvel
