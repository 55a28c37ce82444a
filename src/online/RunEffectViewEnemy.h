#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "state/Modules.h"

namespace zarvel::platform {
class AudioClip;
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class ResultBackdrop;

// The other racer's live picture on the run display, and the first decision of a race:
// "YOU WIN" when the other racer dropped out, "YOU LOSE" when this one did.
class RunEffectViewEnemy : public platform::Behaviour {
public:
    // What a win pays when it raises the win count to totalWin.
    struct Milestone {
        int coins = 0;
        std::string title;  // "3", "10", "30" or empty
        int bonusWin = 0;   // highest milestone rewarded afterwards
    };
    static Milestone MilestoneFor(int totalWin, int bonusWin);

    platform::Text* textMessage = nullptr;
    platform::Color colorWin{0, 1, 0, 1}, colorLose{1, 0, 0, 1};
    platform::Image* avatarEnemy = nullptr;
    platform::Image* imageCheck = nullptr;
    platform::GameObject* imageLoading = nullptr;
    AudioClipRef audioEffect;
    // The result screen's backdrop, coloured for the outcome.
    ResultBackdrop* colorBGWinLose = nullptr;
    // Without a panel animation (whose end calls HideEffect) the result follows after this.
    double effectTime = 1.5;

    // The character shown in the result screen, made by the last result.
    platform::Handle<platform::GameObject> modelResultOnline;

    bool statusRun = false;
    bool mesWin = true;
    std::string stringTitle;
    int bonusCoins = 0;

    RunEffectViewEnemy();
    void ResetView();
    void StartView(bool gameWin);
    void HideEffect();

private:
    // Replaces the result screen's character with the win or lose copy of the runner.
    void ShowResultModel();
};

}  // namespace zarvel
