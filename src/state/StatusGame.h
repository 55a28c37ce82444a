#pragma once
#include <string_view>

namespace zarvel {

// The top-level state of the game, held in Modules::statusGame.
enum class StatusGame {
    menu = 0,
    start = 1,
    play = 2,
    pause = 3,
    flyScene = 4,
    over = 5,
    bonusEffect = 6,
    stop = 7,
};

// The value's own name ("menu", "play", ...), as the state dump shows it.
constexpr std::string_view StatusGameName(StatusGame s) {
    switch (s) {
        case StatusGame::menu:
            return "menu";
        case StatusGame::start:
            return "start";
        case StatusGame::play:
            return "play";
        case StatusGame::pause:
            return "pause";
        case StatusGame::flyScene:
            return "flyScene";
        case StatusGame::over:
            return "over";
        case StatusGame::bonusEffect:
            return "bonusEffect";
        case StatusGame::stop:
            return "stop";
    }
    return "unknown";
}

}  // namespace zarvel
