#include "online/MessageResultOnline.h"

#include "lang/AllLanguages.h"
#include "platform/core/GameObject.h"
#include "run/PageMainGame.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

void MessageResultOnline::ShowMessageBox() {
    UpdateLanguages();
}

void MessageResultOnline::UpdateLanguages() {
    LocalText::SetA(textButOkay, AllLanguages::playBonusButton);
}

void MessageResultOnline::ButtonOkayClick() {
    DeactiveMessageBox::PlayButtonSound();
    Modules::CheckShowAds();
    Modules::UpdateIndexRunTerrain();
    if (Modules::scorePlayer > Modules::totalScore) {
        Modules::totalScore = Modules::scorePlayer;
        Modules::SaveScore();
    }
    Modules::totalCoin += Modules::coinPlayer;
    Modules::SaveCoin();
    gameObject()->SetActive(false);
    for (auto* go : {Modules::parentResultOnline.get(), Modules::panelTextEffectWinLose.get()})
        if (go) go->SetActive(false);
    if (auto* page = PageMainGame::Current()) page->ResetGame();
}

}  // namespace zarvel
