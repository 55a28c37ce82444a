#include "ui/PageHighScore.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "run/CharacterCatalogue.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "run/ShadowFixed.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "state/PageTable.h"

namespace zarvel {

using namespace platform;

void PageHighScore::CallStart() {
    ChangeAllLanguage();
    shown_ = 0;
    target_ = Modules::totalScore;
    ShowScore();

    CharacterCatalogue::RemoveCopy(myHero);
    Transform* parent =
        Modules::containHighScore ? &Modules::containHighScore.get()->transform() : nullptr;
    myHero = catalogue ? catalogue->CopyChosen(parent, pointBeginHero, EulerDegrees(angleBeginHero))
                       : nullptr;
    if (auto* copy = myHero ? myHero.get()->GetComponent<HeroController>() : nullptr) {
        copy->SetupShowMenu(1);
        copy->CallAniMenu(copy->aniActionMenu, 1.0f, true);
    }
}

void PageHighScore::ChangeAllLanguage() {
    LocalText::SetA(textTitleHighScore, AllLanguages::otherNewHighScore);
    LocalText::SetA(textTapToContinue, AllLanguages::otherTapContinue);
    LocalText::SetA(textPlay, AllLanguages::menuPlay);
    LocalText::FontA(textHighScore);
}

void PageHighScore::ShowScore() {
    if (textHighScore) textHighScore->SetText(std::to_string(std::lround(shown_)));
}

void PageHighScore::Update() {
    if (shown_ < target_) {
        const float step = timeCountUp > 0 ? target_ / timeCountUp * Time::deltaTime : target_;
        shown_ = std::min(target_, shown_ + std::max(step, 1.0f));
        ShowScore();
    }
    if (GameObject* hero = myHero.get(); hero && !hero->IsDestroyed()) {
        Vec3 at = hero->transform().position();
        Vec3 d = pointShowHero - at;
        float len = glm::length(d), stepLen = speedMove * Time::deltaTime;
        hero->transform().SetPosition(len <= stepLen || len < 1e-6f ? pointShowHero
                                                                    : at + d / len * stepLen);
    }
}

void PageHighScore::TapToContinue() {
    DeactiveMessageBox::PlayButtonSound();
    MovePageOver();
}

void PageHighScore::MovePageOver() {
    GameObject* next = Modules::containAchievement.get();
    if (Modules::totalMysteryBox >= 1) {
        Modules::nextPageOpenBox = PageId::achievement;
        next = Modules::containOpenBox.get();
    }
    // Until the rankings and the mystery box pages are in the game, the menu follows.
    if (!PageBehaviour::SwitchPage(Modules::containHighScore.get(), next)) ButtonHomeClick();
}

void PageHighScore::ButtonPlayClick() {
    DeactiveMessageBox::PlayButtonSound();
    Modules::autoTapPlay = true;
    if (pageMainGame) pageMainGame->ResetGame();
}

void PageHighScore::ButtonHomeClick() {
    DeactiveMessageBox::PlayButtonSound();
    Modules::autoTapPlay = false;
    if (pageMainGame) pageMainGame->ResetGame();
}

}  // namespace zarvel
