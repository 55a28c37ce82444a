#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "state/PageBehaviour.h"
#include "state/RunWorld.h"

namespace zarvel::platform {
class Animator;
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class AvatarDownloader;
class CharacterCatalogue;
class HeroController;

// The main page: publishes the scene's run references, resets the world for the menu,
// starts a run from "Tap to play" with the intro of the runner and the chaser, and turns
// the player's gestures into runner commands. It is the run the registry's revive and
// game over reach.
class PageMainGame : public platform::Behaviour, public RunWorld {
public:
    // Scene references of the page.
    platform::GameObject* containUIMenu = nullptr;
    platform::GameObject* containUIPlay = nullptr;
    platform::GameObject* rateBox = nullptr;
    platform::Text* textTotalSkis = nullptr;
    platform::Text* textTotalKeys = nullptr;
    platform::GameObject* parentCam = nullptr;
    const platform::Prefab* policeCar = nullptr;
    platform::Vec3 pointPoliceCar{0};
    platform::Handle<platform::GameObject> carPolice;
    const platform::Prefab* enemyLeft = nullptr;
    platform::Vec3 pointStartEnemyLeft{0};
    platform::Handle<platform::GameObject> createEnemyLeft;
    platform::GameObject* buttonPause = nullptr;
    platform::Animator* pageAnimator = nullptr;
    // Where the runner copies come from.
    const CharacterCatalogue* catalogue = nullptr;
    // The menu side of the page (its buttons, dialogs and counters), started again after
    // every return to the menu.
    PageBehaviour* menuSide = nullptr;
    // Where the rival's picture comes from; none leaves the placeholder.
    AvatarDownloader* avatarDownloader = nullptr;

    // The references every other behaviour reaches through the registry.
    struct Published {
        platform::GameObject *containMainGame = nullptr, *containHeroConstruct = nullptr,
                             *containAchievement = nullptr, *containShopItem = nullptr,
                             *containHighScore = nullptr, *containOpenBox = nullptr;
        platform::Text *textCoinPlay = nullptr, *textScorePlay = nullptr, *textXPointPlay = nullptr,
                       *textHighScore = nullptr;
        platform::GameObject *containMesItems = nullptr, *containButtonBuy = nullptr,
                             *containEffectAddPoint = nullptr;
        platform::GameObject *panelShowEatItemsLeft = nullptr, *panelShowEatItemsRight = nullptr,
                             *panelEffectAddPoint = nullptr, *panelHighScoreNow = nullptr,
                             *panelViewEnemy = nullptr, *panelGameGuide = nullptr,
                             *panelMissions = nullptr, *panelChallenge = nullptr,
                             *panelBonus = nullptr, *panelCrackGlass = nullptr,
                             *panelBGEffectBonus = nullptr, *panelTextEffectBonus = nullptr,
                             *panelTextEffectWinLose = nullptr, *panelFakeCity = nullptr;
        platform::GameObject *parSpeedFly = nullptr, *parReborn = nullptr,
                             *parSkisCollider = nullptr;
        platform::GameObject *mesSaveMeBox = nullptr, *mesNotEnoughKey = nullptr,
                             *bonusFirstBox = nullptr, *resultOnlineBox = nullptr;
        platform::GameObject *itemShoeLeft = nullptr, *itemShoeRight = nullptr,
                             *itemMagnet = nullptr, *itemRocket = nullptr, *itemCable = nullptr;
        platform::GameObject* parentResultOnline = nullptr;
    } published;

    // Gestures.
    platform::Vec2 startPos{0};
    platform::Vec2 oldTap{-1000, -1000};
    float minSwipeDistX = 50, minSwipeDistY = 50;
    float originSwipeDistX = 50, originSwipeDistY = 50;
    bool firstSwipe = false;
    std::string oldSwipe;

    // The rival panel and the start intro.
    int maxTime = 5;
    int Runtime = 0;
    bool mesAniStart = false;
    float timeAniStart = 1.0f;
    float runTimeAniStart = 0;
    platform::Vec3 pointHeroTarget{0};
    platform::Vec3 pointEnemyLeftTarget{0};
    // Sideways offset of the chaser's place at the end of the intro, so it runs in beside
    // the runner's lane instead of in front of the camera (the scene sets it).
    float introEnemyOffsetX = 0;

    // Gameplay recording: the record button's icon and its two colours, the state (0 not
    // recording, 1 recording, 2 paused), the main page's share-video button.
    platform::Image* imgRecordIcon = nullptr;
    platform::Color colorRecordStop{1, 1, 1, 1};
    platform::Color colorRecordStart{0.95f, 0.25f, 0.25f, 1};
    int statusRecord = 0;
    platform::GameObject* butShareVideo = nullptr;
    platform::Text* textButUpVideo = nullptr;
    void ButtonRecord();
    void ButtonStopRecord();
    void ButtonUploadVideo(platform::GameObject* myButton);

    PageMainGame();
    ~PageMainGame() override;
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

    void ResetGame();
    void ClickPlayGame(bool playAudio);
    void StartMainGame();
    void InputButtonDown();
    void InputButtonStay();
    void InputButtonUp();
    void ResetDoubleTap() { oldTap = {-1000, -1000}; }
    void HideCarPolice();
    void CheckAvatarEnemy();
    void UpdateAvatarEnemy();
    void LoadImage(const std::string& url);
    // The mission and challenge panels, each only while one is in use.
    void ShowMissionsChallenge();
    void HideChallenge();

    // RunWorld.
    void RebornRunner() override;
    void ReturnToMenu() override;

    // The page of the main scene, while it lives.
    static PageMainGame* Current() { return current_; }

    // The thresholds of the sensitivity setting: configured value plus the nearest whole
    // number to (50 - sensitivity) / 5.
    void UpdateValueSensitivity();

private:
    static inline PageMainGame* current_ = nullptr;
    void PublishReferences();
    void CreateCharacters();
    void SetupCharacterStart();
    void SetupCharacterPlay();
    void HandOverRun();
    HeroController* Runner() const;
};

}  // namespace zarvel
