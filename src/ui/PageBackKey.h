#pragma once
#include "platform/core/Behaviour.h"
#include "state/PageTable.h"

namespace zarvel {

// The back key on a full-screen page, doing what the page's PageTable entry says. It sits
// on the page container's "MainCamera", so it only hears the key while its page is shown.
class PageBackKey : public platform::Behaviour {
public:
    PageId page = PageId::mainGame;

    void Update() override;

    // One on every built page (a root object named as its table entry) whose back key the
    // table gives (goHome, tapToContinue).
    static void AddToPages();
};

}  // namespace zarvel
