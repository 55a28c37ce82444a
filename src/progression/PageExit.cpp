#include "progression/PageExit.h"

#include "platform/core/GameObject.h"
#include "run/PageMainGame.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"

namespace zarvel {

namespace {

void ShowMain(platform::GameObject* from) {
    if (from) from->SetActive(false);
    if (auto* containMainGame = Modules::containMainGame.get()) containMainGame->SetActive(true);
}

}  // namespace

void PageExit::Play(platform::GameObject* from, PageMainGame* main) {
    Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    // Raised before ResetGame or CallStart, so it is already set when either runs.
    Modules::autoTapPlay = true;
    ShowMain(from);
    // Without a main page object only the visible page changes.
    if (!main) return;
    if (Modules::statusGame == StatusGame::over)
        main->ResetGame();
    else if (main->menuSide)
        main->menuSide->CallStart();  // taps to play at once
}

void PageExit::GoHome(platform::GameObject* from, PageMainGame* main) {
    DeactiveMessageBox::PlayButtonSound();
    ShowMain(from);
    if (main && Modules::statusGame == StatusGame::over) main->ResetGame();
}

}  // namespace zarvel
