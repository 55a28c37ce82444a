#pragma once

namespace zarvel {

// Registers the game's scenes by name: the loading scene first, then "MainGame".
class GameScenes {
public:
    static constexpr const char* kLoading = "Loading";
    static constexpr const char* kMainGame = "MainGame";
    static void RegisterAll();
};

}  // namespace zarvel
