#include "online/PageAchievement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "online/FacebookController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "run/CharacterCatalogue.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "services/ADSController.h"
#include "startup/TextLoading.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// Null and destroyed objects are skipped, so callers may pass unset scene references.
void Show(GameObject* go, bool shown) {
    if (go && !go->IsDestroyed()) go->SetActive(shown);
}

// An indicator shown with its dots counting, or hidden.
void ShowLoading(GameObject* indicator, bool shown) {
    Show(indicator, shown);
    // Hiding ends here; the dots are restarted only when the indicator is shown.
    if (!shown || !indicator) return;
    if (auto* dots = indicator->GetComponentInChildren<TextLoading>(true)) dots->CallStart();
}

// Asks for visibility in the hierarchy, so an object under a hidden parent counts as not shown.
bool Shown(const GameObject* go) {
    return go && !go->IsDestroyed() && go->activeInHierarchy();
}

// The count-ups and the player's friends row all round here, so equal values read the same
// everywhere on the page.
std::string Whole(double value) {
    return std::to_string(Modules::RoundHalfEven(value));
}

}  // namespace

// Moves at a steady target / seconds, but by at least 1 a call. With seconds 1 and delta 0.02, a
// target of 300 climbs 6 a frame and takes 50 frames; a target of 10 would climb 0.2, is raised to
// 1 and is done in 10.
void PageAchievement::CountUp::Step(float seconds, float delta) {
    // Also settles a target of zero or below, which is reached at the first step.
    if (shown >= target) {
        shown = target;
        return;
    }
    // A duration of zero or less covers the whole target in one step instead of dividing by it.
    const float step = seconds > 0 ? target / seconds * delta : target;
    shown = std::min(target, shown + std::max(step, 1.0f));
}

void PageAchievement::OnDisable() {
    // A hidden page stops waiting: flag polls, the friends board, the blink.
    CancelInvoke();
}

// Callbacks hold their own reference to this shared cell, so it outlives the page and reads null
// from now on.
void PageAchievement::OnDestroy() {
    *self_ = nullptr;
}

bool PageAchievement::PageShown() const {
    return Shown(Modules::containAchievement.get());
}

// ---- opening --------------------------------------------------------------------------

void PageAchievement::CallStart() {
    ChangeAllLanguage();
    CancelInvoke(&PageAchievement::BlinkDoubleCoin);

    const bool afterRun = Modules::showScorePlay;
    if (afterRun) {
        score_.Start(Modules::scorePlayer);
        coins_.Start(float(Modules::coinPlayer));
        rewardPaid_ = false;
        if (doubleCoin) doubleCoin->interactable = true;
        BlinkDoubleCoin();
    } else {
        score_.Start(Modules::totalScore);
        coins_.Start(float(Modules::totalCoin));
        SetOfferColours(false);
        if (doubleCoin) doubleCoin->interactable = false;
    }
    if (textKey) textKey->SetText(std::to_string(Modules::totalKey));
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
    if (fbScore) fbScore->SetText(Whole(Modules::totalScore));
    ShowCounts();
    ShowCharacter(afterRun);
    Modules::showScorePlay = false;

    // Lists built at an earlier opening stay; the others show that they are coming.
    ShowLoading(panelLoadingC, !panelTopCountry);
    ShowLoading(panelLoadingB, !panelTopWorld);
    ShowLoading(panelLoadingD, !panelTopMultiplayer);

    // Friends: the list is built anew at every opening, once the player is signed in.
    auto* fb = FacebookController::Current();
    fbController = fb ? fb->gameObject() : nullptr;
    if (fb) {
        // The friends list takes this page's look.
        if (!fb->panelListFriend) fb->panelListFriend = listTempFriend;
        fb->isPostDone = false;
        fb->isGetDone = false;
        fb->getEnemy = false;
        if (fb->panelGetInfo && !fb->panelGetInfo->IsDestroyed())
            GameObject::Destroy(fb->panelGetInfo);
        fb->panelGetInfo = nullptr;
    }
    panelTopFriend = nullptr;
    const bool loggedIn = fb && FacebookController::IsLoggedIn();
    Show(panelFBLogin, !loggedIn);
    ShowLoading(panelLoadingA, loggedIn);
    Show(OwnRow(), loggedIn);
    Invoke(&PageAchievement::PostScoreFacebook, 0);
    Invoke(&PageAchievement::GetScoreFacebook, 0);
    InvokeRepeating(&PageAchievement::GetBoardScoreFacebook, 0, 1);

    if (PageShown()) PostScore();
    Invoke(&PageAchievement::PostScoreWorld, 0);
}

void PageAchievement::ChangeAllLanguage() {
    LocalText::SetA(textPlay, AllLanguages::menuPlay);
    LocalText::SetA(textScore, AllLanguages::topScore);
    LocalText::SetA(textDoubleCoin, AllLanguages::topDoubleCoin);
    LocalText::SetA(textNoName, AllLanguages::topNoName);
    for (Text* t : {textTopFriendA, textTopFriendB, textTopFriendC})
        LocalText::SetA(t, AllLanguages::topTopFriend);
    for (Text* t : {textTopCountryA, textTopCountryB, textTopCountryC})
        LocalText::SetA(t, AllLanguages::topTopCountry);
    for (Text* t : {textTopWorldA, textTopWorldB, textTopWorldC})
        LocalText::SetA(t, AllLanguages::topTopWorld);
    for (Text* t : {textTopMultiplayerA, textTopMultiplayerB, textTopMultiplayerC})
        LocalText::SetA(t, AllLanguages::topTopMultiplayer);
    for (Text* t : {textLoadingA, textLoadingB, textLoadingC, textLoadingD})
        LocalText::SetA(t, AllLanguages::topLoading);
    LocalText::SetA(textLoginFB, AllLanguages::topLoginFacebook);
    // The sentence is joined from two translated halves around a fixed amount, so it is set as a
    // finished value and not by one language entry.
    if (textNoteBonus)
        LocalText::SetValueA(textNoteBonus, LocalText::Of(AllLanguages::topNoteGetStart) +
                                                " 10000 " +
                                                LocalText::Of(AllLanguages::topNoteGetEnd));
    // These hold numbers, so they have no text to translate and only go through FontA.
    for (Text* t : {textKey, textCoin, textHighScore, textHighCoin}) LocalText::FontA(t);
}

void PageAchievement::ShowCounts() {
    if (textHighScore) textHighScore->SetText(Whole(score_.shown));
    if (textHighCoin) textHighCoin->SetText(Whole(coins_.shown));
}

void PageAchievement::ShowCharacter(bool afterRun) {
    CharacterCatalogue::RemoveCopy(mainCharacter);
    Transform* parent =
        Modules::containAchievement ? &Modules::containAchievement.get()->transform() : nullptr;
    mainCharacter = catalogue
                        ? catalogue->CopyChosen(parent, pointShowHero, EulerDegrees({0, 180, 0}))
                        : nullptr;
    GameObject* shown = mainCharacter.get();
    if (!shown) return;
    shown->transform().SetLocalScale(scaleShowHero);
    if (auto* copy = shown->GetComponent<HeroController>()) {
        copy->SetupShowMenu(2);
        // After a run the runner stands dazed by the crash.
        copy->CallAniMenu(afterRun ? copy->aniOhNoMenu : copy->aniIdleMenu, 1.0f, true);
    }
}

// Both counters step on every frame, so changing a target is enough to set one moving again, as
// CallReward does.
void PageAchievement::Update() {
    score_.Step(timeCountUp, Time::deltaTime);
    coins_.Step(timeCountUp, Time::deltaTime);
    ShowCounts();
}

// ---- the score service ----------------------------------------------------------------

void PageAchievement::PostScore() {
    // Only replies move the flag: once accepted, later openings fetch at the first poll.
    // The world list follows the post's answer, whatever it is, so that an accepted best
    // is already on it.
    StartTask(ScoreRequests::Post([this](bool accepted) {
        // Takes the latest reply either way, so a refusal after an earlier acceptance makes later
        // PostScoreWorld calls poll again.
        statusPost = accepted;
        if (PageShown()) GetScoreWorld();
    }));
}

void PageAchievement::PostScoreWorld() {
    if (!statusPost) {
        Invoke(&PageAchievement::PostScoreWorld, 1);
        return;
    }
    if (!PageShown()) return;
    GetScoreCountry();
    GetDataMultiplayer();
}

// The board travels with the request, so each reply finds its own list in whatever order the
// replies arrive.
void PageAchievement::LoadBoard(ScoreRequests::Board board) {
    StartTask(ScoreRequests::FetchBoard(
        board, [this, board](std::vector<BoardRow> rows) { FillBoard(board, rows); }));
}

void PageAchievement::FillBoard(ScoreRequests::Board board, const std::vector<BoardRow>& rows) {
    using B = ScoreRequests::Board;
    struct Slots {
        const BoardTemplate* temp;
        GameObject* parent;
        GameObject*& panel;
        SpriteList& avatars;
        Vec3 point;
        GameObject* indicator;
    };
    Slots s = board == B::World ? Slots{listTempWorld,   parentListWorld, panelTopWorld,
                                        listAvatarWorld, pointListWorld,  panelLoadingB}
              : board == B::Country
                  ? Slots{listTempCountry,   parentListCountry, panelTopCountry,
                          listAvatarCountry, pointListCountry,  panelLoadingC}
                  : Slots{listTempMultiplayer,   parentListMultiplayer, panelTopMultiplayer,
                          listAvatarMultiPlayer, pointListMultiplayer,  panelLoadingD};
    if (rows.empty()) {
        // No data: the world and country lists say they are still coming; the multiplayer
        // list stays as it was, and with none built yet the tab says that nobody has raced.
        if (board != B::Multiplayer)
            ShowLoading(s.indicator, true);
        else if (!s.panel || s.panel->IsDestroyed())
            ShowNoRaces();
        return;
    }
    if (!s.temp || !s.parent) return;
    s.avatars.clear();
    GameObject* list =
        BoardList::Build(*s.temp, rows, &s.parent->transform(), s.avatars, PageShown());
    if (s.panel && !s.panel->IsDestroyed()) GameObject::Destroy(s.panel);
    s.panel = list;
    if (s.point != Vec3(0)) list->transform().SetLocalPosition(s.point);
    if (auto* scroll = s.parent->GetComponent<ScrollRect>())
        if (Transform* content = list->transform().Find("Content"))
            scroll->content = content->gameObject()->GetComponent<RectTransform>();
    Show(s.indicator, false);
}

void PageAchievement::ShowNoRaces() {
    Show(panelLoadingD, true);
    if (panelLoadingD)
        if (auto* dots = panelLoadingD->GetComponentInChildren<TextLoading>(true))
            dots->CancelInvoke(&TextLoading::UpdateText);
    LocalText::SetA(textLoadingD, AllLanguages::topNoRaces);
}

void PageAchievement::GetScoreWorld() {
    LoadBoard(ScoreRequests::Board::World);
}

void PageAchievement::GetScoreCountry() {
    LoadBoard(ScoreRequests::Board::Country);
}

void PageAchievement::GetDataMultiplayer() {
    LoadBoard(ScoreRequests::Board::Multiplayer);
}

// ---- friends --------------------------------------------------------------------------

FacebookController* PageAchievement::Controller() const {
    GameObject* fb = fbController.get();
    return fb && !fb->IsDestroyed() ? fb->GetComponent<FacebookController>() : nullptr;
}

// The row has no field of its own: it is whatever object directly holds fbName, so moving that
// text in the scene changes what gets shown and hidden.
GameObject* PageAchievement::OwnRow() const {
    Transform* parent = fbName ? fbName->gameObject()->transform().parent() : nullptr;
    return parent ? parent->gameObject() : nullptr;
}

void PageAchievement::PostScoreFacebook() {
    FacebookController* fb = Controller();
    if (!fb || !FacebookController::IsLoggedIn()) {
        Invoke(&PageAchievement::PostScoreFacebook, 1);
        return;
    }
    // The player's own row heads the friends board.
    Show(OwnRow(), true);
    if (fbAvatar && Modules::fbMyAvatar) fbAvatar->sprite = *Modules::fbMyAvatar;
    if (fbName) fbName->SetPlainText(Modules::fbName);
    if (fbScore) fbScore->SetText(Whole(Modules::totalScore));
    if (fbIndex) fbIndex->SetText("1");
    fb->PostScore(true);
}

void PageAchievement::GetScoreFacebook() {
    FacebookController* fb = Controller();
    if (!fb || !fb->GetScoresAfterPost()) Invoke(&PageAchievement::GetScoreFacebook, 1);
}

void PageAchievement::GetBoardScoreFacebook() {
    FacebookController* fb = Controller();
    if (!fb || !fb->isGetDone) return;
    // The flag is used up at once, so each finished list is placed once although the timer goes
    // on.
    fb->isGetDone = false;
    Show(panelFBLogin, false);
    Show(panelLoadingA, false);
    GameObject* list = fb->panelGetInfo;
    if (!list || list->IsDestroyed() || !parentListFriend) return;
    // Parent first, then position, because pointListFriend is relative to the new parent.
    list->transform().SetParent(&parentListFriend->transform(), false);
    list->transform().SetLocalPosition(pointListFriend);
    panelTopFriend = list;
    if (auto* scroll = parentListFriend->GetComponent<ScrollRect>())
        if (Transform* content = list->transform().Find("Content"))
            scroll->content = content->gameObject()->GetComponent<RectTransform>();
    // The player's own row is drawn over the list.
    if (GameObject* own = OwnRow()) own->transform().SetAsLastSibling();
}

// Only starts the sign-in; the polling in PostScoreFacebook notices when it has succeeded.
void PageAchievement::ButtonLoginFacebook() {
    DeactiveMessageBox::PlayButtonSound();
    if (FacebookController* fb = FacebookController::Current()) fb->FBlogin();
}

// ---- tabs -----------------------------------------------------------------------------

void PageAchievement::ShowTab(GameObject* tab) {
    DeactiveMessageBox::PlayButtonSound();
    for (GameObject* t :
         {parentListFriend, parentListCountry, parentListWorld, parentListMultiplayer})
        Show(t, t == tab);
}

void PageAchievement::ButtonTopFacebookClick() {
    ShowTab(parentListFriend);
}

void PageAchievement::ButtonTopCountryClick() {
    ShowTab(parentListCountry);
}

void PageAchievement::ButtonTopWorldClick() {
    ShowTab(parentListWorld);
}

void PageAchievement::ButtonTopMultiplayerClick() {
    ShowTab(parentListMultiplayer);
}

// ---- double coins ---------------------------------------------------------------------

void PageAchievement::DoubleCoins() {
    DeactiveMessageBox::PlayButtonSound();
    if (doubleCoin && !doubleCoin->interactable) return;
    Modules::itemBonusViewAds = ItemBonusViewAds::DoubleCoins;
    if (!ADSController::Instance) return;
    // The front may answer after the page is gone; the shared pointer tells.
    ADSController::Instance->RequestRewardBasedVideo(true, [self = self_](bool watched) {
        if (*self) (*self)->CallReward(watched);
    });
}

void PageAchievement::CallReward(bool obj) {
    if (!obj || !PageShown() || rewardPaid_) return;
    rewardPaid_ = true;
    Modules::totalCoin += Modules::coinPlayer;
    // Saved at once: a doubled balance must survive the game being closed right after.
    Modules::SaveCoin();
    if (textCoin) textCoin->SetText(std::to_string(Modules::totalCoin));
    coins_.target = 2.0f * float(Modules::coinPlayer);
    SetOfferColours(false);
    if (doubleCoin) doubleCoin->interactable = false;
    CancelInvoke(&PageAchievement::BlinkDoubleCoin);
}

void PageAchievement::SetOfferColours(bool second) {
    if (doubleCoin)
        if (auto* background = doubleCoin->gameObject()->GetComponent<Image>())
            background->color = second ? colorBlinkCoinB : colorBlinkCoinA;
    if (textDoubleCoin) textDoubleCoin->color = second ? colorBlinkTextB : colorBlinkTextA;
}

void PageAchievement::BlinkDoubleCoin() {
    Image* background = doubleCoin ? doubleCoin->gameObject()->GetComponent<Image>() : nullptr;
    SetOfferColours(background && background->color == colorBlinkCoinA);
    Invoke(&PageAchievement::BlinkDoubleCoin, 0.5);
}

// ---- navigation -----------------------------------------------------------------------

void PageAchievement::ButtonPlayClick() {
    Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    Modules::autoTapPlay = true;
    Show(Modules::containMainGame.get(), true);
    Show(Modules::containAchievement.get(), false);
    if (!pageMainGame) return;
    if (Modules::statusGame == StatusGame::over)
        pageMainGame->ResetGame();
    else if (pageMainGame->menuSide)
        pageMainGame->menuSide->CallStart();  // takes the tap and starts the run
}

void PageAchievement::ButtonGoHomeClick() {
    DeactiveMessageBox::PlayButtonSound();
    Show(Modules::containMainGame.get(), true);
    Show(Modules::containAchievement.get(), false);
    if (pageMainGame) pageMainGame->ResetGame();
}

void PageAchievement::ButtonShopClick() {
    DeactiveMessageBox::PlayButtonSound();
    PageBehaviour::SwitchPage(Modules::containAchievement.get(), Modules::containShopItem.get());
}

}  // namespace zarvel
