#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "run/ActivePowerUps.h"
#include "run/HeroClipTable.h"
#include "run/HeroCollision.h"
#include "run/StatusHero.h"
#include "run/TypeAniRun.h"
#include "run/TypeCollider.h"
#include "run/TypeItems.h"

namespace zarvel::platform {
class Animation;
class Collider;
class AudioClip;
class Collider;
class GameObject;
class Rigidbody;
}  // namespace zarvel::platform

namespace zarvel {

class EnemyController;
class ItemInformation;
struct PowerUp;

// Each clip of the runner's clip table under its own name.
#define ZARVEL_HERO_CLIP_ONE_REF(name, ...) HeroClip& name = clipTable.one(HeroClipTable::name);
#define ZARVEL_HERO_CLIP_MANY_REF(name, ...) \
    HeroClipList& name = clipTable.many(HeroClipTable::name);

// The runner: lanes, jumps, rolls, falls, knock-back, ground and ceiling probes, and the
// clip of every state. It never moves forward; the track streams toward it. The same
// behaviour drives the characters shown in the menus, in a display-only mode.
class HeroController : public platform::Behaviour {
public:
    // Catalogue and tuning, set by the character's template.
    std::string idHero = "001";
    std::string codeBody = "N01";
    float costHero = 10000;
    int noteHero = 0;
    float numSpeedAni = 3.0f;
    float numSpeedAct = 2.0f;
    float moveLeftRight = 5.0f;
    float speedMoveLeftRight = 1.0f;
    float speedMoveBack = 1.0f;
    float jumpNormalHeight = 5.0f, speedJumpNormal = 1.0f;
    float jumpPowerHeight = 7.0f, speedJumpPower = 1.0f;
    float jumpRocketHeight = 20.0f, speedJumpRocket = 1.0f;
    float jumpJumperHeight = 20.0f, speedJumpJumper = 1.0f;
    float jumpCableHeight = 20.0f, speedJumpCable = 1.0f;
    float jumpBonusHeight = 10.0f, speedJumpBonus = 1.0f;
    float balloonHeight = 100.0f, speedBalloonFly = 1.0f;

    platform::GameObject* pointCheckRay = nullptr;
    platform::GameObject* myCollider = nullptr;
    platform::GameObject* mySkis = nullptr;
    platform::Animation* aniHero = nullptr;
    std::vector<platform::GameObject*> listObjectHide;
    platform::GameObject* pointShowHero = nullptr;
    // The character standing in the race result: cheering after a win, downcast after a loss.
    platform::Prefab modelIdelWin, modelIdelLose;

    // Clips. Those of a running mode are rows of one table, keyed by mode, action and magnet
    // (HeroClipTable); each is also reachable by its name.
    HeroClipTable clipTable;
    ZARVEL_HERO_CLIPS(ZARVEL_HERO_CLIP_ONE_REF, ZARVEL_HERO_CLIP_MANY_REF)
    HeroClip aniDieFront, aniDieBack, aniDieBackScene, aniDieCatch;
    HeroClip aniMoveUp, aniMoveDown, aniDriver;
    HeroClip aniIdleMenu, aniActionMenu, aniOhNoMenu;
    HeroClip aniSideLeft, aniSideRight, aniCallSkis;

    // Run state.
    StatusHero statusHero = StatusHero::run;
    TypeAniRun typeAniRun = TypeAniRun::runNormal;
    TypeAniRun mesAniRunNow = TypeAniRun::runNormal;
    int onlyShowMenu = 0;
    int numberLaneOld = 0, numberLaneNew = 0;
    platform::Vec3 oldPointBefore{0};
    float speedMove = 1.0f;
    bool mesStartMove = false, doneMoveLeftRight = true, stopMoveLeftRight = false;
    int sightCheckMove = 1;
    int addMoreMove = 0;  // queued move: 0 none, 1 left, 2 right, 3 up, 4 down
    bool mesStartJump = false, doneJumpHero = true;
    bool checkFalling = false;
    float speedJump = 1, timeLerpJump = 100, maxHeightJump = 100, timeBeginJump = 0;
    float timeFallNormal = 0.2f, timeFallPower = 0.3f, timeFallJumper = 2.0f;
    float countTimeFallNormal = 0, countTimeFallPower = 0, countTimeFallJumper = 0;
    bool isDown = false;
    float originScaleY = 1, originScaleX = 1, originPointY = 0.5f;
    bool mesStartBack = false, doneBackHero = true;
    float speedBack = 1.0f;
    int sightCheckBack = 1;
    int handleJumpSkisWall = 0;
    std::vector<platform::Collider*> listCollCheck;
    bool overBonusRoad = false, hideMeshBonus = false;
    TypeCollider typeCollider = TypeCollider::front;
    long long checkEnterExitCol = 0;  // id of the object the runner last stood on
    platform::GameObject* skisNow = nullptr;
    platform::GameObject* skisHide = nullptr;
    platform::GameObject* myHotAirBalloon = nullptr;
    platform::GameObject* itemCamera = nullptr;  // a gate the camera looks through
    // The crash kind of the run's last crash; none before the first.
    std::optional<HeroObstacleFacts::Falling> lastTypeDie;
    // The balloon flight.
    float speedFlying = 1;
    float runTimeFlying = 0;
    bool isFlying = false, mesFlyBalloon = false;
    // The last challenge letter picked up.
    std::string valueChallenge;
    int indexChallenge = -1;
    // The flags of the power-ups the registry keeps none for.
    ActivePowerUps powerUps;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCollisionEnter(const platform::Collision& c) override;
    void OnCollisionExit(const platform::Collision& c) override;
    void OnTriggerEnter(platform::Collider* other) override;

    // Input commands.
    void MoveLeft(bool checkMoreMove);
    void MoveRight(bool checkMoreMove);
    void MoveUp(bool checkMoreMove);
    void MoveDown(bool checkMoreMove);
    void UseSkis();

    // Run start, revive, menus.
    void ReStart();
    void SetupShowMenu(int indexValue);
    float CallAniMenu(const HeroClip& clip, float speedAni, bool loopAni);
    float GetGroundNear();
    platform::Vec3 GetOldPoint() const { return oldPointBefore; }
    void UpdateFarEnemy();

    // Motions, shared with the contact handling and the power-ups.
    bool MoveHero(bool moveLeft);
    void JumpHero();
    bool ResetDown(bool addFore, bool checkDown);
    bool SetFallingAfterAction(bool addFore, bool checkDown);
    void SetReturnRunBasic(bool autoReturn);
    void AutoControlLast();
    void HandleOnTerrain();
    void SetAniFalling();
    bool CheckNearGround(float heightCheck);
    void BackHero(float timeMore);
    void HandleBackHero(float timeMore);
    void GetCollWhenBack();
    void AddForceHero(float value);
    void RemoveForceHero(bool sleep);
    void SetRigibodyNormal();
    void RemoveSpeedSlow();
    void CallAniNew(const HeroClip& clip, TypeAniRun typeAni, bool loopAni, float speedMore,
                    float speedAdd, float maxSpeed);
    void CallAniNew(const HeroClipList& clips, TypeAniRun typeAni, bool loopAni, float speedMore,
                    float speedAdd, float maxSpeed);
    bool CheckAniRunBasic() const;
    bool CheckAniAllowReturnRun() const;
    bool CheckAniAllowJump() const;
    bool CheckAniAllowDown() const;
    bool CheckAniAllowSkis() const;
    void CheckCeintBlock();

    // Running-mode changes asked for by the power-ups.
    void SetAniAddSkis();
    void SetAniRemoveSkis();
    void SetAniAddMagnet();
    void SetAniRemoveMagnet();
    void SetAniAddRocket();
    void SetAniAddCable();
    void SetAniAddJumper();
    void SetAniAddBonus();
    void SetAniAfterFall();

    // Contact responses that the crash flow takes over (side hits, frontal hits, stumbles).
    void ResponseSideContact(TypeCollider side, const std::optional<HeroObstacleFacts>& b);
    void ResponseFrontContact(const std::optional<HeroObstacleFacts>& b);
    void ColliderObjectSlowSpeed();
    void ColliderWithBarrier(HeroObstacleFacts::Falling typeDie);
    void RebornSkis();
    void ShowPanelCrack();
    void ShowBoxSaveMe();
    void SetStopGame();
    void SetBackObjectFollow();
    // Hides the obstacles and pickups within rangeReborn x speedGame of the runner.
    static void ClearSurroundings();

    // Power-ups.
    void RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy);
    // A balloon picked up at x: the runner's own balloon, then the flight.
    void TakeBalloon(float x);
    void RemoveSkisItem(bool setAni);
    void RemovePowerItem();
    void RemoveMagnetItem(bool setAni);
    void RemoveRocketItem(bool setAni);
    void RemoveJumperItem(bool setAni);
    void RemoveCableItem(bool setAni);
    void RemoveXPointItem();
    void ResetItemUse();
    // The flag of a power-up: the registry's, or the runner's own (powerUps).
    bool& FlagOf(const PowerUp& powerUp);
    // Ends a power-up by its row: its own end, or its flag and worn models off.
    void EndPowerUp(const PowerUp& powerUp, bool setAni);
    void SetDownBonusRoad(int typeAni);
    void CheckEffectBonusDone();
    bool HoldBonusLift();
    void RunFlyBalloon();
    void FlyBalloon();
    void SetFallBalloon();
    void SetLaneFollowItem(float x);
    void CreateEffectItemFly(float s);
    void RemoveEffectItemFly();
    // The multiplier text shows xPointPlayer.
    void UpdateXPoint();
    // The challenge panel hidden again a moment after a letter.
    void AudoHideChallenge();
    // A collected coin: counted and shown.
    static void AddCoin();

    platform::Rigidbody* body() const { return body_; }
    // The playable runner (Modules::mainCharacter's), or none.
    static HeroController* Main();
    // The runner's part of the headless state dump; enum values by name.
    nlohmann::json DumpState() const;
    // The clip started last by CallAniNew or CallAniMenu ("" before any).
    std::string clipPlaying() const;
    // Called by the frame update; public so the menus and tests can drive a copy.
    void ReturnRunBasic();
    void RunMoveHero();
    void RunJumpHero();
    void RunBackHero();

private:
    enum class Gesture { left, right, up, down, skis };
    void TutorialStep(Gesture g);
    void RemoveGuide();
    void DestroyBalloon();
    void StartSkis();
    // What taking each kind does; PowerUp's rows name them.
    friend struct PowerUp;
    void TakeCoin(const PowerUp& powerUp, float x, bool useBuy);
    void TakeStock(const PowerUp& powerUp, float x, bool useBuy);
    void TakeTimed(const PowerUp& powerUp, float x, bool useBuy);
    void TakeFlight(const PowerUp& powerUp, float x, bool useBuy);
    void TakeJumper(const PowerUp& powerUp, float x, bool useBuy);
    void TakeScoreBooster(const PowerUp& powerUp, float x, bool useBuy);
    void TakeBalloonFlight(const PowerUp& powerUp, float x, bool useBuy);
    void TakeMissionItem(const PowerUp& powerUp, float x, bool useBuy);
    void TakeRoadBonus(const PowerUp& powerUp, float x, bool useBuy);
    void TakeBonusBox(const PowerUp& powerUp, float x, bool useBuy);
    void WearItems(const PowerUp& powerUp);
    void AddXPointBonus();
    void EndPowerItem(bool setAni);
    void EndXPointItem(bool setAni);
    void EndFlight(bool& flag, bool setAni);
    void PickUp(platform::GameObject* go, ItemInformation& item);
    void HideSkisModel();
    // A power-up's model worn by the runner under that name (replacing one worn before);
    // typeMagnet < 0: it pulls no coins.
    platform::GameObject* AttachItem(platform::GameObject* model, const char* name, int typeMagnet);
    void RemoveItem(const char* name);
    static EnemyController* Chaser();
    static void PlayParticles(platform::GameObject* go);
    void SetDoneMoveLeftRight();
    void SetFallJumpHero();
    void SetDoneBackHero();
    void PlaySound(const std::shared_ptr<platform::AudioClip>& clip);
    void PlayRunLoop();
    bool ClipFinished() const;
    bool ClipLooping() const;
    const HeroClip& SideClip(bool left, TypeAniRun& kind) const;
    const HeroClipList* SideClipList(bool left, TypeAniRun& kind) const;
    void SetHeroX(float x);
    platform::Vec3 RayOrigin() const;
    uint32_t ProbeMask() const;
    void FollowSlope();

    platform::Rigidbody* body_ = nullptr;
    bool slopeCarry_ = false;  // stood on a slope by FollowSlope last frame
    std::string lastContact_;  // for the crash log line
    float originPointX_ = 0, originPointZ_ = 0;
};

#undef ZARVEL_HERO_CLIP_ONE_REF
#undef ZARVEL_HERO_CLIP_MANY_REF

}  // namespace zarvel
