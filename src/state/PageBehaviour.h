#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// A full-screen page's behaviour (on the page container's child "MainCamera"). Game code
// below the pages (the end of a run, the shop buying a box) starts a page through this,
// without knowing the page's class.
class PageBehaviour : public platform::Behaviour {
public:
    // Called when the page is entered: refreshes its content and re-applies its texts.
    virtual void CallStart() = 0;
    // Re-applies the page's texts in the current language.
    virtual void ChangeAllLanguage() {}
    // What the back key calls, on the pages whose PageTable entry says so.
    virtual void ButtonGoHomeClick() {}
    virtual void TapToContinue() {}

    // The page behaviour of a container (on its child "MainCamera"), or null.
    static PageBehaviour* Of(platform::GameObject* container);
    // Hides the current page, shows the target and starts its page behaviour. Returns false
    // (and changes nothing) when the target is missing or has no page behaviour, so a
    // button of a page that is not there yet leads nowhere instead of to an empty screen.
    static bool SwitchPage(platform::GameObject* from, platform::GameObject* to);
};

}  // namespace zarvel
