#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Prefab;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class PageMainMenu;

// The language list: one row per language, each in its own script; a choice is saved and
// every visible text follows at once.
class MessageListLanguage : public platform::Behaviour {
public:
    platform::GameObject* settingBox = nullptr;
    platform::GameObject* pauseBox = nullptr;
    platform::GameObject* contentList = nullptr;
    platform::Text* textTitle = nullptr;
    // Builds one more row like the "Item" row inside contentList.
    const platform::Prefab* itemTemplate = nullptr;
    // The main menu, whose texts follow the choice.
    PageMainMenu* pageMainMenu = nullptr;

    void Update() override;
    void StartShowMessage();
    void ChangeLanguage(int indexLang);
    void CloseListLanguage();

private:
    void FillRow(platform::GameObject* row, int index);
};

}  // namespace zarvel
