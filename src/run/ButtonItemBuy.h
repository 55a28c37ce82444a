#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// An in-run booster button ("headStart" or "scoreBooster"), shown at the start of a run
// while the player has that booster in stock.
class ButtonItemBuy : public platform::Behaviour {
public:
    std::string codeItem = "headStart";

    void ClickButton();
    void RemoveGuide();

    // The buttons under Modules::containButtonBuy for the boosters in stock, headstart first.
    static void CreateButtonItemBuys();
    static void ReCreateButtonItemBuys();

private:
    void ShowCount(int count);
};

}  // namespace zarvel
