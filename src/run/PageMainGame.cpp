#include "run/PageMainGame.h"

#include <algorithm>
#include <cmath>

#include "lang/AllLanguages.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/ButtonItemBuy.h"
#include "run/CameraController.h"
#include "run/ChangeHeightFog.h"
#include "run/CharacterCatalogue.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "run/ShadowFixed.h"
#include "run/SkisController.h"
#include "run/TerrainController.h"
#include "state/AdvertFront.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {
void SetText(Text* text, const std::string& value) {
    if (text) text->SetText(value);
}
void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}
// Returns the target itself once it is within one step, so a mover lands exactly on it and does
// not overshoot. The small length limit also keeps the division away from zero.
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
    Vec3 d = to - from;
    float len = glm::length(d);
    if (len <= maxStep || len < 1e-6f) return to;
    return from + d / len * maxStep;
}
}  // namespace

PageMainGame::PageMainGame() {
    // Bound to the end of the page's play transition.
    RegisterMethod("StartMainGame", [this] { StartMainGame(); });
}

HeroController* PageMainGame::Runner() const {
    return HeroController::Main();
}

PageMainGame::~PageMainGame() {
    // The comparison leaves the entry alone when another page has since taken it over.
    if (current_ == this) current_ = nullptr;
}

void PageMainGame::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

void PageMainGame::Awake() {
    current_ = this;
    Modules::runWorld = {this, this};
    originSwipeDistX = minSwipeDistX;
    originSwipeDistY = minSwipeDistY;
    UpdateValueSensitivity();
    PublishReferences();
}

// A higher sensitivity shortens the swipe needed: a value of 50 adds 0, 30 adds 4 and 100 takes
// away 10. Starting from the saved originals keeps repeated calls from adding up.
void PageMainGame::UpdateValueSensitivity() {
    float k = std::round((50.0f - float(Modules::valueSensitivity)) / 5.0f);
    minSwipeDistX = originSwipeDistX + k;
    minSwipeDistY = originSwipeDistY + k;
}

// Copies each reference over the shared one of the same name, unset ones included, so after a new
// page wakes Modules no longer points at the objects of an earlier page for these names.
void PageMainGame::PublishReferences() {
    const Published& p = published;
#define ZARVEL_PUBLISH(name) Modules::name = p.name
    ZARVEL_PUBLISH(containMainGame);
    ZARVEL_PUBLISH(containHeroConstruct);
    ZARVEL_PUBLISH(containAchievement);
    ZARVEL_PUBLISH(containShopItem);
    ZARVEL_PUBLISH(containHighScore);
    ZARVEL_PUBLISH(containOpenBox);
    ZARVEL_PUBLISH(textCoinPlay);
    ZARVEL_PUBLISH(textScorePlay);
    ZARVEL_PUBLISH(textXPointPlay);
    ZARVEL_PUBLISH(textHighScore);
    ZARVEL_PUBLISH(containMesItems);
    ZARVEL_PUBLISH(containButtonBuy);
    ZARVEL_PUBLISH(containEffectAddPoint);
    ZARVEL_PUBLISH(panelShowEatItemsLeft);
    ZARVEL_PUBLISH(panelShowEatItemsRight);
    ZARVEL_PUBLISH(panelEffectAddPoint);
    ZARVEL_PUBLISH(panelHighScoreNow);
    ZARVEL_PUBLISH(panelViewEnemy);
    ZARVEL_PUBLISH(panelGameGuide);
    ZARVEL_PUBLISH(panelMissions);
    ZARVEL_PUBLISH(panelChallenge);
    ZARVEL_PUBLISH(panelBonus);
    ZARVEL_PUBLISH(panelCrackGlass);
    ZARVEL_PUBLISH(panelBGEffectBonus);
    ZARVEL_PUBLISH(panelTextEffectBonus);
    ZARVEL_PUBLISH(panelTextEffectWinLose);
    ZARVEL_PUBLISH(panelFakeCity);
    ZARVEL_PUBLISH(parSpeedFly);
    ZARVEL_PUBLISH(parReborn);
    ZARVEL_PUBLISH(parSkisCollider);
    ZARVEL_PUBLISH(mesSaveMeBox);
    ZARVEL_PUBLISH(mesNotEnoughKey);
    ZARVEL_PUBLISH(bonusFirstBox);
    ZARVEL_PUBLISH(resultOnlineBox);
    ZARVEL_PUBLISH(itemShoeLeft);
    ZARVEL_PUBLISH(itemShoeRight);
    ZARVEL_PUBLISH(itemMagnet);
    ZARVEL_PUBLISH(itemRocket);
    ZARVEL_PUBLISH(itemCable);
    ZARVEL_PUBLISH(parentResultOnline);
#undef ZARVEL_PUBLISH
}

void PageMainGame::Start() {
    // The menu counters' repeating timer starts here once the menu pages bring them.
    ResetGame();
}

void PageMainGame::ResetGame() {
    ButtonStopRecord();
    Modules::SetStatusButShareVideo(butShareVideo);
    // An interstitial is preloaded at every reset, for the pace check of the run's end.
    if (auto* ads = AdvertFront::current()) ads->RequestInterstitial(false);
    if (Modules::parSpeedFly)
        if (auto* ps = Modules::parSpeedFly.get()->GetComponent<ParticleSystem>()) ps->Stop();
    Show(rateBox, false);
    Show(containUIMenu, true);
    Show(containUIPlay, false);
    SetText(Modules::textCoinPlay.get(), "0");
    Modules::PlayAudioClipLoop(Modules::audioBackgrond, &transform());
    if (pageAnimator) {
        pageAnimator->SetTrigger("TriReset");
        pageAnimator->SetEnabled(true);
    }
    Show(Modules::containMainGame.get(), true);
    for (auto* page : {Modules::containHeroConstruct.get(), Modules::containAchievement.get(),
                       Modules::containShopItem.get(), Modules::containHighScore.get(),
                       Modules::containOpenBox.get()})
        Show(page, false);
    SetText(textTotalSkis, std::to_string(Modules::totalSkis));
    SetText(textTotalKeys, std::to_string(Modules::totalKey));
    Modules::ResetGame();
    if (auto* terrain = TerrainController::Main()) terrain->ResetTerrain();
    if (auto* camera = CameraController::Current()) camera->CallStart();
    if (auto* fog = gameObject()->GetComponent<ChangeHeightFog>()) {
        fog->ResetValue();
        fog->SetEnabled(false);
    }
    CreateCharacters();
    if (menuSide) menuSide->CallStart();
}

void PageMainGame::CreateCharacters() {
    const float h = Modules::pointHeroTerrain;
    if (parentCam) parentCam->transform().SetPosition({0, h, 0});
    const Vec3 spawn(0, h + 0.3f, 0);

    if (Modules::mainCharacter) {
        if (auto* shadow = Modules::mainCharacter.get()->GetComponentInChildren<ShadowFixed>(true))
            shadow->RemoveShadow();
        GameObject::Destroy(Modules::mainCharacter.get());
        Modules::mainCharacter = nullptr;
    }
    for (const GameObjectRef& heroRef : Modules::listHeroUse) {
        GameObject* hero = heroRef.get();
        auto* controller = hero ? hero->GetComponent<HeroController>() : nullptr;
        if (!controller || controller->idHero != Modules::codeHeroUse) continue;
        const Prefab* prefab = catalogue ? catalogue->PrefabOf(hero) : nullptr;
        if (!prefab) break;
        Transform* parent =
            Modules::containMainGame ? &Modules::containMainGame.get()->transform() : nullptr;
        Modules::mainCharacter = Instantiate(*prefab, parent, spawn);
        if (auto* runner = Runner()) runner->CallAniMenu(runner->aniActionMenu, 1.0f, true);
        break;
    }

    if (auto* runner = Runner())
        for (const GameObjectRef& board : Modules::listSkisUse)
            if (auto* skis = board ? board.get()->GetComponent<SkisController>() : nullptr;
                skis && skis->idSkis == Modules::codeSkisUse) {
                runner->mySkis = board.get();
                break;
            }

    CancelInvoke(&PageMainGame::HideCarPolice);
    if (policeCar && *policeCar) {
        if (carPolice) GameObject::Destroy(carPolice.get());
        carPolice = nullptr;
        auto* terrain = TerrainController::Main();
        if (terrain && !terrain->listShowTerrain.empty()) {
            Vec3 p = pointPoliceCar + Vec3(0, h, 0);
            carPolice = Instantiate(*policeCar, &terrain->listShowTerrain[0]->transform(), p);
        }
    }

    if (createEnemyLeft) GameObject::Destroy(createEnemyLeft.get());
    createEnemyLeft = nullptr;
    if (enemyLeft && *enemyLeft) {
        Transform* parent =
            Modules::containMainGame ? &Modules::containMainGame.get()->transform() : nullptr;
        GameObject* chaser = Instantiate(*enemyLeft, parent, pointStartEnemyLeft + Vec3(0, h, 0));
        createEnemyLeft = chaser;
        if (auto* enemy = chaser->GetComponent<EnemyController>())
            enemy->CallAniMenu(enemy->aniIdleStart, 1.0f);
    }
}

// Only starts the transition. The status stays at menu until StartMainGame, which is bound to the
// transition's end, moves it on.
void PageMainGame::ClickPlayGame(bool playAudio) {
    if (Modules::statusGame != StatusGame::menu) return;
    if (playAudio) Modules::PlayAudioClipFree(Modules::audioTapPlay, false);
    Modules::PlayAudioClipFree(Modules::audioPoStart, false);
    if (pageAnimator) pageAnimator->SetTrigger("TriPlay");
    Show(rateBox, false);
    Show(containUIMenu, false);
}

void PageMainGame::StartMainGame() {
    Modules::statusGame = StatusGame::start;
    SetupCharacterStart();
}

void PageMainGame::SetupCharacterStart() {
    Modules::PlayAudioClipFree(Modules::audioSurprise, false);
    auto* runner = Runner();
    if (runner) {
        pointHeroTarget = runner->transform().position();
        if (runner->pointShowHero) {
            Vec3 marker = runner->pointShowHero->transform().position();
            runner->transform().SetPosition({marker.x, Modules::pointHeroTerrain, marker.z});
        }
        for (auto* go : runner->listObjectHide) Show(go, false);
        timeAniStart = runner->CallAniMenu(runner->aniOhNoMenu, 1.0f, false);
    } else {
        timeAniStart = 0;
    }
    runTimeAniStart = 0;
    mesAniStart = true;
    if (GameObject* chaser = createEnemyLeft.get())
        if (auto* enemy = chaser->GetComponent<EnemyController>()) {
            enemy->CallAniMenu(enemy->aniRun, 1.0f);
            Vec3 at = chaser->transform().position();
            pointEnemyLeftTarget = {enemy->pointX + introEnemyOffsetX, at.y, enemy->pointZNear};
        }
    Invoke(&PageMainGame::HideCarPolice, 5.0);
}

void PageMainGame::HideCarPolice() {
    Show(carPolice.get(), false);
}

void PageMainGame::Update() {
    if (Time::timeScale == 0) {
        InputButtonUp();
        return;
    }
    if (mesAniStart && runTimeAniStart < timeAniStart) {
        const float step = 7.5f * Time::deltaTime;
        if (auto* runner = Runner())
            runner->transform().SetPosition(
                MoveTowards(runner->transform().position(), pointHeroTarget, step));
        if (GameObject* chaser = createEnemyLeft.get())
            chaser->transform().SetPosition(
                MoveTowards(chaser->transform().position(), pointEnemyLeftTarget, step));
        runTimeAniStart += Time::deltaTime;
    }
    // The hand-over to play comes in the frame the intro ends.
    if (mesAniStart && runTimeAniStart >= timeAniStart) HandOverRun();
}

void PageMainGame::HandOverRun() {
    mesAniStart = false;
    if (auto* runner = Runner()) runner->transform().SetPosition(pointHeroTarget);
    Modules::statusGame = StatusGame::play;
    Show(containUIPlay, true);
    ButtonItemBuy::CreateButtonItemBuys();
    SetupCharacterPlay();
    Invoke(&PageMainGame::CheckAvatarEnemy, 1.0);
    Show(Modules::panelMissions.get(), false);
    Show(Modules::panelChallenge.get(), false);
    if (Modules::gameGuide == GameGuide::YES) {
        if (Modules::startViewOnline) {
            Modules::gameGuide = GameGuide::NO;  // an online race skips the tutorial, unsaved
        } else {
            Modules::SetAllowHoverbike(false);
            Show(Modules::panelGameGuide.get(), true);
            if (Modules::panelGameGuide)
                if (auto* guide = Modules::panelGameGuide.get()->transform().Find("TextGuide"))
                    if (auto* text = guide->gameObject()->GetComponent<Text>())
                        text->SetText(AllLanguages::playSwipeLeft[size_t(Modules::indexLanguage)]);
            Modules::distanceEnemy = 2;
        }
    } else {
        ShowMissionsChallenge();
    }
}

void PageMainGame::HideChallenge() {
    Show(Modules::panelChallenge.get(), false);
}

void PageMainGame::ShowMissionsChallenge() {
    // Once with the progress so far; the word goes again after a moment.
    if (!Modules::dataMissionsUse.empty()) Modules::UpdateValueMissions();
    if (!Modules::dataChallengeUse.empty()) {
        Modules::UpdateValueChallenge();
        Invoke(&PageMainGame::HideChallenge, 2.0);
    }
    Show(Modules::panelMissions.get(), !Modules::dataMissionsUse.empty());
    Show(Modules::panelChallenge.get(), !Modules::dataChallengeUse.empty());
}

void PageMainGame::RebornRunner() {
    auto* runner = Runner();
    if (runner) runner->ResetItemUse();
    Modules::RebornGame();
    if (!runner) return;
    runner->ReStart();
    for (auto* fx : {Modules::parReborn.get()})
        if (fx) {
            fx->SetActive(true);
            if (auto* ps = fx->GetComponent<ParticleSystem>()) {
                ps->Stop();
                ps->Play();
            }
        }
    Modules::PlayAudioClipFree(Modules::audioParReborn, false);
    HeroController::ClearSurroundings();
    if (GameObject* chaser = createEnemyLeft.get())
        if (auto* enemy = chaser->GetComponent<EnemyController>()) enemy->ReStart(false);
    runner->statusHero = StatusHero::run;
}

void PageMainGame::ReturnToMenu() {
    // Deferred to the next frame: the game over may be running inside the runner's own
    // callbacks, and the menu re-creates the runner.
    Invoke(&PageMainGame::ResetGame, 0.0);
}

void PageMainGame::SetupCharacterPlay() {
    if (auto* runner = Runner()) {
        runner->SetupShowMenu(0);
        runner->ReStart();
    }
    if (GameObject* chaser = createEnemyLeft.get())
        if (auto* enemy = chaser->GetComponent<EnemyController>()) enemy->ReStart(false);
}

void PageMainGame::CheckAvatarEnemy() {
    if (!Modules::fbHighScore.empty()) {
        Runtime = 0;
        UpdateAvatarEnemy();
        return;
    }
    if (++Runtime > maxTime) {
        Runtime = 0;
        UpdateAvatarEnemy();
    } else {
        Invoke(&PageMainGame::CheckAvatarEnemy, 1.0);
    }
}

void PageMainGame::UpdateAvatarEnemy() {
    if (Modules::startViewOnline)
        Show(Modules::panelViewEnemy.get(), true);
    else
        Show(Modules::panelHighScoreNow.get(), true);
    Modules::totalScoreNow = Modules::totalScore;
    GameObject* panel = Modules::panelHighScoreNow.get();
    Text* name = nullptr;
    if (panel)
        if (auto* t = panel->transform().Find("TextHighScore"))
            name = t->gameObject()->GetComponent<Text>();
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    };
    Image* picture = nullptr;
    if (panel)
        if (auto* a = Modules::GetChildGameObject(panel, "Avatar"))
            picture = a->GetComponent<Image>();
    auto show = [picture](const SpriteRef& sprite) {
        if (picture && sprite) picture->sprite = *sprite;
    };
    if (!Modules::fbHighScore.empty() && !Modules::fbNameEnemy.empty()) {
        show(Modules::iconAvatarNull);
        if (!Modules::fbAvatarEnemy.empty()) LoadImage(Modules::fbAvatarEnemy.back());
        SetText(name, upper(Modules::fbNameEnemy.back()));
        Modules::totalScoreNow = Modules::fbHighScore.back();
    } else if (Modules::fbMyAvatar) {
        show(Modules::fbMyAvatar);
        SetText(name, upper(Modules::fbName));
    } else {
        show(Modules::iconAvatarNull);
        SetText(name, AllLanguages::playHighScore[size_t(Modules::indexLanguage)]);
    }
    // The panel shows its number from the start (the streaming counts it down from here);
    // with nothing left to beat (a first run) there is no panel at all.
    if (Modules::totalScoreNow > Modules::scorePlayer)
        SetText(
            Modules::textHighScore.get(),
            std::to_string(Modules::RoundHalfEven(Modules::totalScoreNow - Modules::scorePlayer)));
    else if (Modules::fbHighScore.empty())
        Show(panel, false);
}

void PageMainGame::LoadImage(const std::string& url) {
    if (!avatarDownloader) return;
    avatarDownloader->Download(url, [url](SpriteRef sprite) {
        if (!sprite || url == "Null" || !Modules::panelHighScoreNow) return;
        if (auto* a = Modules::GetChildGameObject(Modules::panelHighScoreNow.get(), "Avatar"))
            if (auto* picture = a->GetComponent<Image>()) picture->sprite = *sprite;
    });
}

void PageMainGame::InputButtonDown() {
    Vec2 p = Input::mousePosition();
    float r = float(Screen::width) / Modules::KTCScenes.x * 10.0f;
    if (glm::distance(oldTap, p) <= r) {
        if (auto* runner = Runner()) runner->UseSkis();
        oldTap = {-1000, -1000};
    } else {
        oldTap = p;
        Invoke(&PageMainGame::ResetDoubleTap, 0.25);
    }
    startPos = p;
    firstSwipe = true;
}

// Called while the press is held, it turns the first movement past the threshold into one move and
// then ignores the rest of the press. The larger axis decides the direction, and equal distances
// count as vertical.
void PageMainGame::InputButtonStay() {
    if (!firstSwipe) return;
    Vec2 p = Input::mousePosition();
    float dx = std::abs(p.x - startPos.x), dy = std::abs(p.y - startPos.y);
    std::string direction;
    if (dx > dy) {
        // The threshold is scaled to the screen width here and to its height below, so a swipe
        // needs the same share of the screen at any resolution.
        if (dx <= minSwipeDistX * float(Screen::width) / Modules::KTCScenes.x) return;
        direction = p.x - startPos.x > 0 ? "right" : "left";
    } else {
        if (dy <= minSwipeDistY * float(Screen::height) / Modules::KTCScenes.y) return;
        direction = p.y - startPos.y > 0 ? "up" : "down";
    }
    // Read before oldSwipe is overwritten: it is true only for the first swipe since the last
    // release or pause.
    bool checkMoreMove = oldSwipe.empty();
    oldSwipe = direction;
    // The swipe is used up even when there is no runner to move.
    firstSwipe = false;
    auto* runner = Runner();
    if (!runner) return;
    if (direction == "left")
        runner->MoveLeft(checkMoreMove);
    else if (direction == "right")
        runner->MoveRight(checkMoreMove);
    else if (direction == "up")
        runner->MoveUp(checkMoreMove);
    else
        runner->MoveDown(checkMoreMove);
}

// Ends the gesture on release, and also on every paused frame through Update. Clearing oldSwipe
// lets the next swipe count as a first one again.
void PageMainGame::InputButtonUp() {
    oldSwipe.clear();
    firstSwipe = false;
}

}  // namespace zarvel
