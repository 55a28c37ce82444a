#pragma once

namespace zarvel {

class PageConstructHero;

// The "progression" section of --dump-state: the runner and board in use, the power-up
// timers of the run, and what the characters page shows.
class ShopState {
public:
    static void Install(const PageConstructHero* heroPage);
};

}  // namespace zarvel
