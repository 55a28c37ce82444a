#pragma once
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "state/PageBehaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

class CharacterCatalogue;
class PageMainGame;

// The end-of-run page after a new best score: the score counts up while the player's
// character walks into view.
class PageHighScore : public PageBehaviour {
public:
    platform::Text* textHighScore = nullptr;
    platform::Vec3 pointBeginHero{0}, pointShowHero{0}, angleBeginHero{0};
    float speedMove = 3.0f;
    platform::Handle<platform::GameObject> myHero;
    platform::Text *textTitleHighScore = nullptr, *textTapToContinue = nullptr;
    platform::Text* textPlay = nullptr;
    // Where the showcase copy comes from, and the way home.
    const CharacterCatalogue* catalogue = nullptr;
    PageMainGame* pageMainGame = nullptr;
    // Seconds the score takes to count up.
    float timeCountUp = 1.0f;

    void Update() override;
    void CallStart() override;
    void ChangeAllLanguage() override;

    void TapToContinue() override;
    void ButtonPlayClick();
    void ButtonHomeClick();

    // The score shown now (it counts towards the best score).
    float shownScore() const { return shown_; }

private:
    void MovePageOver();
    void ShowScore();
    float shown_ = 0, target_ = 0;
};

}  // namespace zarvel
