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
};

}  // namespace zarvel
