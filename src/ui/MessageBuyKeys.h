#pragma once
#include "state/DialogBehaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

class PageMainMenu;

// The too-few-keys dialog, opened from the revive dialog: how many keys a revive needs and
// how many the player has; apply tries the revive again, cancel ends the run.
class MessageBuyKeys : public DialogBehaviour {
public:
    PageMainMenu* pageMainMenu = nullptr;
    platform::Text *textTitle = nullptr, *textApply = nullptr, *textCancel = nullptr;

    void StartShowMessage() override;
    void ButtonApply();
    void ButtonCancel();

private:
    void EndRun();
};

}  // namespace zarvel
