#include "online/RunEffectViewEnemy.h"

#include "lang/AllLanguages.h"
#include "online/MessageResultOnline.h"
#include "online/NetworkMagnager.h"
#include "online/ResultBackdrop.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

// The timer in StartView finds HideEffect by this name.
RunEffectViewEnemy::RunEffectViewEnemy() {
    // The end of the win and lose clips calls it (or a timer, without an animator).
    RegisterMethod("HideEffect", [this] { HideEffect(); });
}

// Works only on its arguments; the caller stores the result. With totalWin 10 and bonusWin 0,
// reached is 2, so it pays 1000 + 5000 = 6000 under the title "10" and returns bonusWin 2. Asked
// again with 11 and 2, it pays nothing.
RunEffectViewEnemy::Milestone RunEffectViewEnemy::MilestoneFor(int totalWin, int bonusWin) {
    // Coins of each milestone; one skipped is paid with the next.
    static constexpr int kPay[] = {1000, 5000, 10000};
    static constexpr const char* kTitle[] = {"3", "10", "30"};
    // Counts the milestones passed: 0 below 3 wins, then 1, 2 and 3 from 3, 10 and 30 wins on.
    const int reached = totalWin >= 30 ? 3 : totalWin >= 10 ? 2 : totalWin >= 3 ? 1 : 0;
    Milestone m;
    m.bonusWin = bonusWin;
    if (reached <= bonusWin) return m;
    // Entry i pays milestone i + 1, so starting at bonusWin skips those already paid. A negative
    // bonusWin is raised to 0 to stay inside the table.
    for (int i = std::max(0, bonusWin); i < reached; ++i) m.coins += kPay[i];
    m.title = kTitle[reached - 1];
    m.bonusWin = reached;
    return m;
}

void RunEffectViewEnemy::ResetView() {
    if (avatarEnemy) {
        SpriteRef shown = Modules::fbEnemyAvatar ? Modules::fbEnemyAvatar : Modules::iconAvatarNull;
        avatarEnemy->sprite = shown ? *shown : Sprite{};
    }
    if (auto* anim = gameObject()->GetComponent<Animator>()) {
        anim->ResetTrigger("TriWin");
        anim->ResetTrigger("TriLose");
        anim->SetTrigger("TriClose");
    }
    if (imageCheck) imageCheck->sprite = Sprite{};
    if (imageLoading) imageLoading->SetActive(true);
    if (textMessage) textMessage->gameObject()->SetActive(false);
    statusRun = false;
    CancelInvoke(&RunEffectViewEnemy::HideEffect);
}

void RunEffectViewEnemy::StartView(bool gameWin) {
    if (statusRun) return;
    statusRun = true;
    // The panel shows the decision even when it came before the panel was up.
    gameObject()->SetActive(true);
    auto* anim = gameObject()->GetComponent<Animator>();
    if (textMessage) textMessage->gameObject()->SetActive(true);
    if (!gameWin) {
        if (anim) {
            anim->ResetTrigger("TriWin");
            anim->ResetTrigger("TriClose");
            anim->SetTrigger("TriLose");
        }
        if (textMessage) {
            textMessage->SetText("YOU\nLOSE");
            textMessage->color = colorLose;
        }
        Modules::loseNow += 1;
        mesWin = false;
    } else {
        if (anim) {
            anim->ResetTrigger("TriLose");
            anim->ResetTrigger("TriClose");
            anim->SetTrigger("TriWin");
        }
        if (textMessage) {
            textMessage->SetText("YOU\nWIN");
            textMessage->color = colorWin;
        }
        Modules::winNow += 1;
        mesWin = true;
        stringTitle.clear();
        bonusCoins = 0;
        // The milestone count stops at 100 wins; later wins only count for the board.
        if (Modules::totalWin <= 99) {
            Modules::totalWin += 1;
            Milestone m = MilestoneFor(Modules::totalWin, Modules::bonusWin);
            Modules::bonusWin = m.bonusWin;
            bonusCoins = m.coins;
            if (!m.title.empty()) {
                stringTitle = LocalText::Of(AllLanguages::playWinXTimes);
                if (auto at = stringTitle.find('?'); at != std::string::npos)
                    stringTitle.replace(at, 1, m.title);
            }
            Modules::SaveWinMilestone(bonusCoins);
        }
    }
    if (auto* net = NetworkMagnager::Current()) net->lastResult = gameWin ? "win" : "lose";
    Log::Get().info("race: {}", gameWin ? "won" : "lost");
    Modules::PlayAudioClipFree(audioEffect, false);
    // The win and lose animations end by calling HideEffect.
    if (!anim || !anim->controller) Invoke(&RunEffectViewEnemy::HideEffect, effectTime);
}

void RunEffectViewEnemy::ShowResultModel() {
    if (GameObject* old = modelResultOnline.get(); old && !old->IsDestroyed())
        GameObject::Destroy(old);
    modelResultOnline = nullptr;
    auto* hero = Modules::mainCharacter
                     ? Modules::mainCharacter.get()->GetComponent<HeroController>()
                     : nullptr;
    if (!hero || !Modules::parentResultOnline) return;
    const Prefab& model = mesWin ? hero->modelIdelWin : hero->modelIdelLose;
    if (!model) return;
    GameObject* shown = Instantiate(model, &Modules::parentResultOnline.get()->transform());
    modelResultOnline = shown;
    if (!shown) return;
    Transform& t = shown->transform();
    t.SetLocalPosition(Vec3(0));
    t.SetLocalRotation(Quat(1, 0, 0, 0));
    t.SetLocalScale(Vec3(1));
    // Drawn with the stage, by the result screen's camera.
    const int layer = Modules::parentResultOnline.get()->layer();
    std::vector<Transform*> open{&t};
    while (!open.empty()) {
        Transform* at = open.back();
        open.pop_back();
        at->gameObject()->SetLayer(layer);
        for (Transform* child : at->children()) open.push_back(child);
    }
}

void RunEffectViewEnemy::HideEffect() {
    gameObject()->SetActive(false);
    if (auto* panelHighScoreNow = Modules::panelHighScoreNow.get())
        panelHighScoreNow->SetActive(true);
    // A win stops the local run. A loss after a crash finds it ended already; one through a
    // lost connection (the room's service gone) finds it still running, and stops it too:
    // the result is not shown over a run that goes on.
    const bool running = Modules::statusGame != StatusGame::over &&
                         Modules::statusGame != StatusGame::stop &&
                         Modules::statusGame != StatusGame::menu;
    if ((mesWin || running) && Modules::mainCharacter.get())
        if (auto* hero = Modules::mainCharacter.get()->GetComponent<HeroController>())
            hero->SetStopGame();
    if (auto* page = PageMainGame::Current(); page && page->containUIPlay)
        page->containUIPlay->SetActive(false);
    if (mesWin)
        Modules::ShowMessageWinLose(0, stringTitle, bonusCoins);
    else
        Modules::ShowMessageWinLose(1, "", 0);
    ShowResultModel();
    if (colorBGWinLose) colorBGWinLose->SetColor(mesWin);
    if (auto* parentResultOnline = Modules::parentResultOnline.get())
        parentResultOnline->SetActive(true);
    if (Modules::resultOnlineBox) {
        Modules::resultOnlineBox.get()->SetActive(true);
        if (auto* box = Modules::resultOnlineBox.get()->GetComponent<MessageResultOnline>())
            box->ShowMessageBox();
    }
    Modules::startViewOnline = false;
}

}  // namespace zarvel
