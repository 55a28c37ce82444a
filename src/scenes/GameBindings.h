#pragma once

namespace zarvel {

// Connects the run's behaviours to the widgets, sounds and data they use through hooks,
// and adds the run's sections to the headless state dump.
class GameBindings {
public:
    static void Install();
};

}  // namespace zarvel
