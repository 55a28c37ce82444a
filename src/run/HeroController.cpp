#include "run/HeroController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "lang/AllLanguages.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "run/BarrierController.h"
#include "run/BarrierInformation.h"
#include "run/ButtonItemBuy.h"
#include "run/CameraController.h"
#include "run/ChangeHeightFog.h"
#include "run/EffectAddPoint.h"
#include "run/EnemyController.h"
#include "run/HighItemsController.h"
#include "run/ItemInformation.h"
#include "run/MagnetController.h"
#include "run/MessageSaveMe.h"
#include "run/PageMainGame.h"
#include "run/PanelShowUseItem.h"
#include "run/PlaySparksSkis.h"
#include "run/TerrainController.h"
#include "run/TrackLibrary.h"
#include "state/Modules.h"
#include "state/RaceSession.h"

namespace zarvel {

using platform::Physics;
using platform::RaycastHit;
using platform::Time;
using platform::Vec3;

namespace {

long long IdOf(const platform::GameObject* go) {
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(go));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

bool Flying() {
    return Modules::useJumper || Modules::useRocket || Modules::useCable;
}

bool InGuide() {
    return Modules::gameGuide == "YES";
}

void ResetCameraFollow() {
    if (auto* cam = CameraController::Current()) cam->ResetTimeFollow();
}

constexpr float kNoCap = -1;

const TextList* GuideText(std::string_view key) {
    static const std::pair<std::string_view, const TextList*> table[] = {
        {"playSwipeLeft", &AllLanguages::playSwipeLeft},
        {"playSwipeRight", &AllLanguages::playSwipeRight},
        {"playSwipeUp", &AllLanguages::playSwipeUp},
        {"playSwipeDown", &AllLanguages::playSwipeDown},
        {"playUseHoverboard", &AllLanguages::playUseHoverboard},
        {"playUseHoverbike", &AllLanguages::playUseHoverbike},
        {"playBeginMove", &AllLanguages::playBeginMove},
    };
    for (const auto& [k, list] : table)
        if (k == key) return list;
    return nullptr;
}

std::string Localised(const TextList& list) {
    const size_t i = size_t(Modules::indexLanguage);
    return i < list.size() ? list[i] : list.front();
}

}  // namespace

HeroController* HeroController::Main() {
    return Modules::mainCharacter ? Modules::mainCharacter.get()->GetComponent<HeroController>()
                                  : nullptr;
}

void HeroController::Awake() {
    body_ = gameObject()->GetComponent<platform::Rigidbody>();
    RegisterMethod("UpdateFarEnemy", [this] { UpdateFarEnemy(); });
    RegisterMethod("CheckCeintBlock", [this] { CheckCeintBlock(); });
    RegisterMethod("RemoveGuide", [this] { RemoveGuide(); });
    RegisterMethod("DestroyBalloon", [this] { DestroyBalloon(); });
    RegisterMethod("ShowBoxSaveMe", [this] { ShowBoxSaveMe(); });
    RegisterMethod("SetBackObjectFollow", [this] { SetBackObjectFollow(); });
    RegisterMethod("CheckEffectBonusDone", [this] { CheckEffectBonusDone(); });
    RegisterMethod("UpdateXPoint", [] { UpdateXPoint(); });
    RegisterMethod("AudoHideChallenge", [] {
        if (auto* panelChallenge = Modules::panelChallenge.get()) panelChallenge->SetActive(false);
    });
}

void HeroController::Start() {
    if (myCollider) {
        const auto& t = myCollider->transform();
        originScaleY = t.localScale().y;
        originScaleX = t.localScale().x;
        originPointY = t.localPosition().y;
        originPointX_ = t.localPosition().x;
        originPointZ_ = t.localPosition().z;
    }
}

void HeroController::OnDestroy() {
    // Nobody may keep following a runner that is gone (each return to the menu makes a new one).
    if (Modules::mainCharacter == gameObject()) Modules::mainCharacter = nullptr;
    if (auto* cam = CameraController::Current(); cam && cam->objectFollow == gameObject())
        cam->objectFollow = nullptr;
}

// ---- frame update ---------------------------------------------------------------------

void HeroController::Update() {
    if (onlyShowMenu > 0 || Modules::statusGame == StatusGame::stop) return;
    // In the run the runner never travels along the track, whatever the contacts push (the
    // intro before it walks the runner in along z).
    if (Vec3 p = transform().position(); p.z != 0 && Modules::statusGame == StatusGame::play)
        transform().SetPosition({p.x, p.y, 0});
    ReturnRunBasic();
    RunMoveHero();
    RunJumpHero();
    RunBackHero();
    RunFlyBalloon();

    if (body_ && body_->IsSleeping()) body_->WakeUp();
    if (Modules::statusGame != StatusGame::play) return;
    Vec3 p = transform().position();
    if (Modules::useBonus && p.y < -5) {
        SetDownBonusRoad(0);
        return;
    }
    if (p.y < -50 || p.x > 10 || p.x < -10) {
        // Left the world: the run is over.
        platform::Log::Get().info(
            "runner left the world at ({:.1f}, {:.1f}), clip {}, score {:.0f}", p.x, p.y,
            TypeAniRunName(mesAniRunNow), Modules::scorePlayer);
        Modules::startViewOnline = false;
        Modules::Race().ResetRoom();
        Modules::statusGame = StatusGame::over;
        Modules::HandleGameOver();
    }
}

void HeroController::LateUpdate() {
    if (onlyShowMenu > 0 || Modules::statusGame == StatusGame::stop) return;
    FollowSlope();
}

void HeroController::SetHeroX(float x) {
    Vec3 p = transform().position();
    transform().SetPosition({x, p.y, 0});
}

// ---- lane change ----------------------------------------------------------------------

void HeroController::MoveLeft(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play) return;
    if (!doneBackHero || !doneMoveLeftRight) {
        if (checkMoreMove) addMoreMove = 1;
        return;
    }
    if (numberLaneOld < 0 && (InGuide() || Modules::useBonus || Flying())) return;
    TutorialStep(Gesture::left);
    PlaySound(Modules::audioSwipeMove);
    if (!MoveHero(true)) return;
    if ((!doneJumpHero || Flying()) && !checkFalling) {
        TypeAniRun kind = TypeAniRun::none;
        if (const HeroClipList* list = SideClipList(true, kind))
            CallAniNew(*list, kind, false, 0.75f, 0, kNoCap);
        else
            CallAniNew(SideClip(true, kind), kind, false, 0.75f, 0, kNoCap);
    }
}

void HeroController::MoveRight(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play) return;
    if (!doneBackHero || !doneMoveLeftRight) {
        if (checkMoreMove) addMoreMove = 2;
        return;
    }
    if (numberLaneOld > 0 && (InGuide() || Modules::useBonus || Flying())) return;
    TutorialStep(Gesture::right);
    PlaySound(Modules::audioSwipeMove);
    if (!MoveHero(false)) return;
    if ((!doneJumpHero || Flying()) && !checkFalling) {
        TypeAniRun kind = TypeAniRun::none;
        if (const HeroClipList* list = SideClipList(false, kind))
            CallAniNew(*list, kind, false, 0.75f, 0, kNoCap);
        else
            CallAniNew(SideClip(false, kind), kind, false, 0.75f, 0, kNoCap);
    }
}

bool HeroController::MoveHero(bool moveLeft) {
    if (handleJumpSkisWall != 0) {
        numberLaneNew = numberLaneOld;
        // No move into the wall being ridden.
        if ((moveLeft && handleJumpSkisWall == 1) || (!moveLeft && handleJumpSkisWall == 2))
            return false;
    }
    ResetDown(false, false);
    speedMove = numSpeedAct * speedMoveLeftRight;
    ResetCameraFollow();
    Vec3 p = transform().position();
    oldPointBefore = {numberLaneOld * moveLeftRight, p.y, 0};
    numberLaneNew = numberLaneOld + (moveLeft ? -1 : 1);
    sightCheckMove = numberLaneNew < numberLaneOld ? -1 : 1;
    doneMoveLeftRight = false;
    stopMoveLeftRight = false;
    mesStartMove = true;
    addMoreMove = 0;
    return true;
}

void HeroController::RunMoveHero() {
    if (Modules::statusGame == StatusGame::flyScene ||
        Modules::statusGame == StatusGame::bonusEffect)
        mesStartMove = false;
    if (!mesStartMove || stopMoveLeftRight) return;
    float target = numberLaneNew * moveLeftRight;
    float x = MoveTowards(transform().position().x, target, speedMove * Time::deltaTime);
    SetHeroX(x);
    if ((target - x) * float(sightCheckMove) <= 0) SetDoneMoveLeftRight();
}

void HeroController::SetDoneMoveLeftRight() {
    handleJumpSkisWall = 0;
    RemoveSpeedSlow();
    mesStartMove = false;
    doneMoveLeftRight = true;
    SetHeroX(numberLaneNew * moveLeftRight);
    numberLaneOld = numberLaneNew;
    oldPointBefore = transform().position();
    SetFallingAfterAction(true, true);
    AutoControlLast();
}

void HeroController::AutoControlLast() {
    if (Modules::statusGame != StatusGame::play) return;
    int queued = addMoreMove;
    switch (queued) {
        case 1:
            // A queued outward move at an edge lane is dropped.
            if (numberLaneOld == -1)
                addMoreMove = 0;
            else
                MoveLeft(true);
            break;
        case 2:
            if (numberLaneOld == 1)
                addMoreMove = 0;
            else
                MoveRight(true);
            break;
        case 3:
            MoveUp(true);
            break;
        case 4:
            MoveDown(true);
            break;
        default:
            break;
    }
}

// ---- jump -----------------------------------------------------------------------------

void HeroController::MoveUp(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play) return;
    if (!doneBackHero || !doneJumpHero || !CheckAniAllowJump()) {
        if (checkMoreMove) addMoreMove = 3;
        return;
    }
    TutorialStep(Gesture::up);
    PlaySound(Modules::audioSwipeUp);
    JumpHero();
    const bool power = Modules::usePower;
    auto jump = [&](const HeroClipList& normal, TypeAniRun nk, const HeroClipList& pw,
                    TypeAniRun pk) {
        if (power)
            CallAniNew(pw, pk, true, 2.0f, 0, kNoCap);
        else
            CallAniNew(normal, nk, false, 1.75f, 0, kNoCap);
    };
    switch (typeAniRun) {
        case TypeAniRun::runNormal:
            jump(aniJumpNormal, TypeAniRun::jumpNormal, aniJumpPower, TypeAniRun::jumpPower);
            break;
        case TypeAniRun::runMagnet:
            jump(aniJumpMagnet, TypeAniRun::jumpMagnet, aniJumpMagnetPower,
                 TypeAniRun::jumpMagnetPower);
            break;
        case TypeAniRun::runSkis:
            jump(aniJumpSkis, TypeAniRun::jumpSkis, aniJumpSkisPower, TypeAniRun::jumpSkisPower);
            break;
        case TypeAniRun::runSkisMagnet:
            jump(aniJumpSkisMagnet, TypeAniRun::jumpSkisMagnet, aniJumpSkisMagnetPower,
                 TypeAniRun::jumpSkisMagnetPower);
            break;
        default:
            break;
    }
    statusHero = StatusHero::jump;
}

void HeroController::JumpHero() {
    RemoveForceHero(true);
    ResetDown(false, false);
    checkFalling = false;
    Vec3 p = transform().position();
    if (doneMoveLeftRight && doneJumpHero && doneBackHero)
        oldPointBefore = {numberLaneOld * moveLeftRight, p.y, 0};
    if (body_) body_->SetKinematic(false);
    countTimeFallNormal = 0;
    speedJump = numSpeedAct * speedJumpNormal;
    timeLerpJump = 1.0f;
    maxHeightJump = p.y + jumpNormalHeight;
    if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad) {
        speedJump = numSpeedAct * speedJumpBonus;
        if (body_) body_->SetKinematic(true);
        timeLerpJump = 0.02f;
        maxHeightJump = jumpBonusHeight;
        Modules::startBonusRoad = false;
        if (auto* panelBGEffectBonus = Modules::panelBGEffectBonus.get())
            panelBGEffectBonus->SetActive(true);
    } else if (Modules::useJumper) {
        speedJump = numSpeedAct * speedJumpJumper;
        if (body_) body_->SetKinematic(true);
        timeLerpJump = 0.03f;
        maxHeightJump = jumpJumperHeight;
        countTimeFallJumper = 0;
        PlaySound(Modules::audioTrapoline);
    } else if (Modules::useRocket) {
        speedJump = numSpeedAct * speedJumpRocket;
        if (body_) body_->SetKinematic(true);
        timeLerpJump = 0.02f;
        maxHeightJump = jumpRocketHeight;
        PlaySound(Modules::audioRocket);
    } else if (Modules::useCable) {
        speedJump = numSpeedAct * speedJumpCable;
        if (body_) body_->SetKinematic(true);
        timeLerpJump = 0.02f;
        maxHeightJump = jumpCableHeight;
        PlaySound(Modules::audioCable);
    } else if (Modules::usePower) {
        // A power jump only where the ceiling leaves room for it.
        RaycastHit hit;
        bool blocked = Physics::Raycast(RayOrigin(), {0, 1, 0}, hit, Physics::kInfinity,
                                        ProbeMask(), platform::QueryTriggers::Ignore);
        if (!blocked || hit.point.y > p.y + jumpPowerHeight + 3.6f) {
            speedJump = numSpeedAct * speedJumpPower;
            maxHeightJump = p.y + jumpPowerHeight;
        }
        countTimeFallPower = 0;
    }
    doneJumpHero = false;
    if (body_) {
        body_->SetUseGravity(false);
        body_->SetInterpolation(false);
    }
    mesStartJump = true;
    addMoreMove = 0;
    timeBeginJump = 1.0f;
    if (auto* cam = CameraController::Current())
        cam->timeFollow = Flying() ? timeLerpJump * p.y : timeLerpJump;
}

void HeroController::RunJumpHero() {
    if (Modules::statusGame == StatusGame::flyScene) mesStartJump = false;
    if (!mesStartJump) return;
    timeBeginJump = std::min(1.5f, timeBeginJump + 0.01f);
    Vec3 p = transform().position();
    float y = MoveTowards(p.y, maxHeightJump, Time::deltaTime * speedJump / timeBeginJump);
    transform().SetPosition({p.x, y, 0});
    if (maxHeightJump - y <= 0) {
        SetFallJumpHero();
        return;
    }
    bool climbing = (Modules::useJumper && y < jumpJumperHeight) ||
                    (Modules::useRocket && y < jumpRocketHeight) ||
                    (Modules::useCable && y < jumpCableHeight);
    if (climbing) {
        if (auto* cam = CameraController::Current()) {
            cam->timeFollow = timeLerpJump * y;
            Vec3 e = cam->transform().localEulerAngles();
            float pitch = std::remainder(e.x, 360.f);
            cam->transform().SetLocalEulerAngles(
                {std::max(0.f, pitch - 70.f * Time::deltaTime), e.y, e.z});
        }
    }
}

void HeroController::SetFallJumpHero() {
    if (handleJumpSkisWall != 0) {
        handleJumpSkisWall = 0;
        GetCollWhenBack();
        HandleBackHero(0.5f);
        return;
    }
    RemoveSpeedSlow();
    // A jetpack or hoverbike holds the runner up while its timer shows.
    if (PanelShowUseItem::Shown(TypeItems::jetpack) ||
        PanelShowUseItem::Shown(TypeItems::hoverbike))
        return;
    if (Modules::statusGame == StatusGame::bonusEffect && !overBonusRoad && HoldBonusLift()) return;
    const float dt = Time::deltaTime;
    if (Modules::useJumper && countTimeFallJumper < timeFallJumper) {
        countTimeFallJumper += dt;
        return;
    }
    if (Modules::usePower && countTimeFallPower < timeFallPower) {
        countTimeFallPower += dt;
        return;
    }
    if (countTimeFallNormal < timeFallNormal) {
        countTimeFallNormal += dt;
        return;
    }
    mesStartJump = false;
    checkFalling = true;
    SetRigibodyNormal();
    oldPointBefore = {numberLaneOld * moveLeftRight, transform().position().y, 0};
    AddForceHero(7);
    bool flew = Flying();
    if (Modules::useJumper) RemoveJumperItem(true);
    if (Modules::useRocket) RemoveRocketItem(true);
    if (Modules::useCable) RemoveCableItem(true);
    if (flew) ResetCameraFollow();
}

// ---- roll -----------------------------------------------------------------------------

void HeroController::MoveDown(bool checkMoreMove) {
    if (Modules::statusGame != StatusGame::play) return;
    if (!doneBackHero || isDown || !CheckAniAllowDown()) {
        if (checkMoreMove) addMoreMove = 4;
        return;
    }
    TutorialStep(Gesture::down);
    PlaySound(Modules::audioSwipeDown);
    SetRigibodyNormal();
    AddForceHero(20);
    switch (typeAniRun) {
        case TypeAniRun::runNormal:
            CallAniNew(aniDownNormal, TypeAniRun::downNormal, false, 1, 0, kNoCap);
            break;
        case TypeAniRun::runMagnet:
            CallAniNew(aniDownMagnet, TypeAniRun::downMagnet, false, 1, 0, kNoCap);
            break;
        case TypeAniRun::runSkis:
            CallAniNew(aniDownSkis, TypeAniRun::downSkis, false, 1, 0, kNoCap);
            break;
        case TypeAniRun::runSkisMagnet:
            CallAniNew(aniDownSkisMagnet, TypeAniRun::downSkisMagnet, false, 1, 0, kNoCap);
            break;
        default:
            break;
    }
    if (myCollider) {
        auto& t = myCollider->transform();
        Vec3 s = t.localScale(), lp = t.localPosition();
        t.SetLocalScale({s.x, originScaleY * 0.5f, s.z});
        t.SetLocalPosition({lp.x, originPointY * 0.5f, lp.z});
    }
    isDown = true;
    mesStartJump = false;
    doneJumpHero = true;
    addMoreMove = 0;
    if (handleJumpSkisWall != 0) {
        GetCollWhenBack();
        HandleBackHero(1.0f);
    }
}

bool HeroController::ResetDown(bool addFore, bool checkDown) {
    if (!isDown) return false;
    handleJumpSkisWall = 0;
    RemoveSpeedSlow();
    isDown = false;
    if (myCollider) {
        auto& t = myCollider->transform();
        Vec3 s = t.localScale(), lp = t.localPosition();
        t.SetLocalScale({s.x, originScaleY, s.z});
        t.SetLocalPosition({lp.x, originPointY, lp.z});
    }
    return SetFallingAfterAction(addFore, checkDown);
}

// ---- ground and falling ---------------------------------------------------------------

bool HeroController::SetFallingAfterAction(bool addFore, bool checkDown) {
    if (Modules::statusGame == StatusGame::flyScene ||
        Modules::statusGame == StatusGame::bonusEffect || Flying() || !doneJumpHero)
        return false;
    SetRigibodyNormal();
    if (addFore) AddForceHero(7);
    if (checkDown && !CheckNearGround(5.5f) && !isDown) {
        checkFalling = true;
        SetAniFalling();
        return true;
    }
    return false;
}

Vec3 HeroController::RayOrigin() const {
    if (pointCheckRay) return pointCheckRay->transform().position();
    return transform().position() + Vec3(0, 1, 0);
}

uint32_t HeroController::ProbeMask() const {
    // The runner's own colliders never count as ground or ceiling.
    uint32_t mask = Physics::kDefaultRaycastLayers;
    int hero = platform::Layers::NameToLayer("MCG-Hero");
    if (hero >= 0) mask &= ~(1u << hero);
    return mask;
}

bool HeroController::CheckNearGround(float heightCheck) {
    Vec3 o = RayOrigin();
    RaycastHit hit;
    if (!Physics::Raycast(o, {0, -1, 0}, hit, Physics::kInfinity, ProbeMask(),
                          platform::QueryTriggers::Ignore))
        return true;
    platform::GameObject* other = hit.collider ? hit.collider->gameObject() : nullptr;
    if (auto open = HeroObstacleLookup::TrapOpenOf(other)) return !*open;
    return std::fabs(hit.point.y - o.y) <= heightCheck;
}

float HeroController::GetGroundNear() {
    Vec3 o{0, RayOrigin().y, 0};
    const int terrain = platform::Layers::NameToLayer("MCG-Terrain");
    for (int i = 0; i < 6; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(o, {0, -1, 0}, hit, Physics::kInfinity, ProbeMask(),
                              platform::QueryTriggers::Ignore))
            return 0;
        platform::GameObject* other = hit.collider->gameObject();
        auto b = HeroObstacleLookup::BarrierOf(other);
        if ((!b && other->layer() == terrain) || (b && b->neverDestroy)) return hit.point.y;
        o.y = hit.point.y - 0.1f;
    }
    return 0;
}

// The track is placed anew every frame, so a ramp slides into the runner with no speed the
// physics could see: the contact only pushes the feet out of the slope a little per step and
// at speed the runner sinks into it and meets the train's face. After this frame's track
// move, a short ray down from above the feet finds a slope the feet have sunk into and
// stands the runner on it; coming off the slope's top, the roof it leads onto is stepped up
// onto the same way. A ray and not velocities on the track: it works the same at every speed
// and frame time, keeps the track's colliders static, and leaves flat floors, obstacles,
// jumps and falls to the physics as they are.
void HeroController::FollowSlope() {
    const bool carried = slopeCarry_;
    slopeCarry_ = false;
    if (!body_ || body_->isKinematic()) return;
    constexpr float kReach = 2.5f;     // more than a frame's climb at the top speed
    constexpr float kStepOnto = 1.0f;  // the roof at a slope's top, a frame's climb below it
    const Vec3 p = transform().position();
    RaycastHit hit;
    if (!Physics::Raycast(p + Vec3(0, kReach, 0), {0, -1, 0}, hit, kReach, ProbeMask(),
                          platform::QueryTriggers::Ignore))
        return;
    const float up = hit.point.y - p.y;
    if (up <= 0) return;
    const bool slope = hit.normal.y > 0.2f && hit.normal.y < 0.995f;
    if (!slope && !(carried && hit.normal.y >= 0.995f && up <= kStepOnto)) return;
    slopeCarry_ = slope;
    transform().SetPosition({p.x, hit.point.y, p.z});
    if (Vec3 v = body_->velocity(); v.y < 0) body_->SetVelocity({v.x, 0, v.z});
}

void HeroController::HandleOnTerrain() {
    oldPointBefore = {numberLaneOld * moveLeftRight, transform().position().y, 0};
    mesStartJump = false;
    doneJumpHero = true;
    checkFalling = false;
    ResetCameraFollow();
    statusHero = StatusHero::run;
}

void HeroController::SetAniFalling() {
    switch (typeAniRun) {
        case TypeAniRun::runNormal:
            CallAniNew(aniFallNormal, TypeAniRun::fallNormal, false, 1, 0, kNoCap);
            break;
        case TypeAniRun::runMagnet:
            CallAniNew(aniFallMagnet, TypeAniRun::fallMagnet, false, 1, 0, kNoCap);
            break;
        case TypeAniRun::runSkis:
            CallAniNew(aniFallSkis, TypeAniRun::fallSkis, false, 1, 0, kNoCap);
            break;
        case TypeAniRun::runSkisMagnet:
            CallAniNew(aniFallSkisMagnet, TypeAniRun::fallSkisMagnet, false, 1, 0, kNoCap);
            break;
        default:
            break;
    }
    statusHero = StatusHero::fall;
}

void HeroController::AddForceHero(float value) {
    if (!body_) return;
    body_->SetVelocity(Vec3(0));
    body_->SetAngularVelocity(Vec3(0));
    body_->AddForce({0, -value * Modules::speedGame * numSpeedAct, 0},
                    platform::ForceMode::VelocityChange);
    body_->WakeUp();
}

void HeroController::RemoveForceHero(bool sleep) {
    if (!body_) return;
    body_->SetVelocity(Vec3(0));
    body_->SetAngularVelocity(Vec3(0));
    if (sleep) body_->Sleep();
}

void HeroController::SetRigibodyNormal() {
    if (!body_) return;
    body_->SetKinematic(false);
    body_->SetUseGravity(true);
    body_->SetInterpolation(true);
}

void HeroController::RemoveSpeedSlow() {
    if (Modules::speedAddMoreUse < 1) Modules::speedAddMoreUse = 1;
}

// ---- knock-back -----------------------------------------------------------------------

void HeroController::GetCollWhenBack() {
    listCollCheck = Physics::OverlapSphere(transform().position(), 15,
                                           platform::Layers::GetMask({"MCG-Barrier"}));
}

void HeroController::BackHero(float timeMore) {
    RemoveForceHero(true);
    speedBack = numSpeedAct * speedMoveBack * timeMore;
    numberLaneNew = numberLaneOld;
    sightCheckBack = oldPointBefore.x < transform().position().x ? -1 : 1;
    doneBackHero = false;
    if (body_) {
        body_->SetKinematic(false);
        body_->SetUseGravity(false);
        body_->SetInterpolation(true);
    }
    mesStartBack = true;
    mesStartMove = false;
}

void HeroController::HandleBackHero(float timeMore) {
    if (!doneBackHero) return;
    BackHero(timeMore);
    doneMoveLeftRight = true;
    stopMoveLeftRight = true;
}

void HeroController::RunBackHero() {
    if (Modules::statusGame == StatusGame::flyScene) mesStartBack = false;
    if (!mesStartBack) return;
    Vec3 p = transform().position();
    if (!listCollCheck.empty()) {
        // Only colliders that still exist: recycled track pieces may be gone by now.
        auto live = Physics::OverlapSphere(p, 15, platform::Layers::GetMask({"MCG-Barrier"}));
        for (platform::Collider* c : listCollCheck) {
            if (std::find(live.begin(), live.end(), c) == live.end()) continue;
            if (!c->bounds().Contains(p)) continue;
            if (!Modules::useSkis) {
                ColliderWithBarrier(HeroObstacleFacts::Falling::backScene);
                mesStartBack = false;
            } else {
                RebornSkis();
            }
            break;
        }
        if (!mesStartBack) return;
    }
    float target = oldPointBefore.x;
    float x = MoveTowards(p.x, target, speedBack * Time::deltaTime);
    SetHeroX(x);
    if ((target - x) * float(sightCheckBack) <= 0) SetDoneBackHero();
}

void HeroController::SetDoneBackHero() {
    RemoveSpeedSlow();
    mesStartBack = false;
    doneBackHero = true;
    handleJumpSkisWall = 0;
    if (Modules::statusGame == StatusGame::flyScene ||
        Modules::statusGame == StatusGame::bonusEffect || Flying())
        return;
    SetHeroX(oldPointBefore.x);
    SetRigibodyNormal();
    if (Modules::statusGame == StatusGame::play && typeAniRun == TypeAniRun::runNormal) {
        if (platform::Random::Range(0, 2) == 0)
            CallAniNew(aniSideLeft, TypeAniRun::seeSideLeft, false, 1, 0, kNoCap);
        else
            CallAniNew(aniSideRight, TypeAniRun::seeSideRight, false, 1, 0, kNoCap);
    }
    AddForceHero(7);
}

// ---- ceiling probe --------------------------------------------------------------------

void HeroController::CheckCeintBlock() {
    if (Modules::statusGame != StatusGame::play || InGuide() || Modules::useBonus) return;
    RaycastHit hit;
    bool allow;
    if (!Physics::Raycast(RayOrigin(), {0, 1, 0}, hit, Physics::kInfinity, ProbeMask(),
                          platform::QueryTriggers::Ignore)) {
        allow = true;
    } else if (hit.collider->gameObject()->layer() == platform::Layers::kDefault) {
        return;  // scenery overhead, not a roof
    } else {
        allow = false;
    }
    Modules::SetAllowHoverbike(allow);
}

// ---- animation ------------------------------------------------------------------------

void HeroController::CallAniNew(const HeroClip& clip, TypeAniRun typeAni, bool loopAni,
                                float speedMore, float speedAdd, float maxSpeed) {
    if (!aniHero || clip.empty()) return;
    platform::AnimationState* st = aniHero->GetState(clip);
    if (!st) return;
    mesAniRunNow = typeAni;
    float speed = numSpeedAni * speedMore + speedAdd;
    if (maxSpeed != kNoCap && speed > maxSpeed) speed = maxSpeed;
    aniHero->Stop();
    st->speed = speed;
    st->time = 0;
    st->wrapMode = loopAni ? platform::WrapMode::Loop : platform::WrapMode::Once;
    aniHero->Play(clip);
}

void HeroController::CallAniNew(const HeroClipList& clips, TypeAniRun typeAni, bool loopAni,
                                float speedMore, float speedAdd, float maxSpeed) {
    if (clips.empty()) return;
    const HeroClip& pick = clips[size_t(platform::Random::Range(0, int(clips.size())))];
    CallAniNew(pick, typeAni, loopAni, speedMore, speedAdd, maxSpeed);
}

float HeroController::CallAniMenu(const HeroClip& clip, float speedAni, bool loopAni) {
    if (!aniHero || clip.empty() || speedAni == 0) return 0;
    platform::AnimationState* st = aniHero->GetState(clip);
    if (!st) return 0;
    aniHero->Stop();
    st->speed = speedAni;
    st->time = 0;
    st->wrapMode = loopAni ? platform::WrapMode::Loop : platform::WrapMode::Once;
    aniHero->Play(clip);
    return st->length() / speedAni;
}

std::string HeroController::clipPlaying() const {
    return aniHero ? aniHero->currentClip() : std::string();
}

nlohmann::json HeroController::DumpState() const {
    Vec3 p = transform().position();
    return {{"position", {p.x, p.y, p.z}},
            {"numberLaneOld", numberLaneOld},
            {"numberLaneNew", numberLaneNew},
            {"statusHero", std::string(StatusHeroName(statusHero))},
            {"typeAniRun", std::string(TypeAniRunName(typeAniRun))},
            {"mesAniRunNow", std::string(TypeAniRunName(mesAniRunNow))},
            {"clip", clipPlaying()},
            {"isDown", isDown},
            {"checkFalling", checkFalling},
            {"doneJumpHero", doneJumpHero},
            {"doneMoveLeftRight", doneMoveLeftRight},
            {"addMoreMove", addMoreMove},
            {"typeCollider", std::string(TypeColliderName(typeCollider))}};
}

bool HeroController::ClipLooping() const {
    if (!aniHero) return false;
    const platform::AnimationState* st = aniHero->GetState(aniHero->currentClip());
    return st && st->wrapMode == platform::WrapMode::Loop;
}

bool HeroController::ClipFinished() const {
    if (!aniHero) return false;
    const std::string& c = aniHero->currentClip();
    return !c.empty() && aniHero->IsFinished(c);
}

void HeroController::PlayRunLoop() {
    const HeroClip* clip = nullptr;
    switch (typeAniRun) {
        case TypeAniRun::runNormal:
            clip = &aniRunNormal;
            break;
        case TypeAniRun::runMagnet:
            clip = &aniRunMagnet;
            break;
        case TypeAniRun::runSkis:
            clip = &aniRunSkis;
            break;
        case TypeAniRun::runSkisMagnet:
            clip = &aniRunSkisMagnet;
            break;
        case TypeAniRun::runRocket:
            clip = &aniRunRocket;
            break;
        case TypeAniRun::runRocketMagnet:
            clip = &aniRunRocketMagnet;
            break;
        case TypeAniRun::runCable:
            clip = &aniRunCable;
            break;
        case TypeAniRun::runCableMagnet:
            clip = &aniRunCableMagnet;
            break;
        case TypeAniRun::runJumper:
            clip = &aniRunJumper;
            break;
        default:
            return;
    }
    CallAniNew(*clip, typeAniRun, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
}

const HeroClip& HeroController::SideClip(bool left, TypeAniRun& kind) const {
    static const HeroClip none;
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runNormal:
            kind = left ? T::moveNormalLeft : T::moveNormalRight;
            return left ? aniLeftNormal : aniRightNormal;
        case T::runMagnet:
            kind = left ? T::moveMagnetLeft : T::moveMagnetRight;
            return left ? aniLeftMagnet : aniRightMagnet;
        case T::runSkis:
            kind = left ? T::moveSkisLeft : T::moveSkisRight;
            return left ? aniLeftSkis : aniRightSkis;
        case T::runSkisMagnet:
            kind = left ? T::moveSkisMagnetLeft : T::moveSkisMagnetRight;
            return left ? aniLeftSkisMagnet : aniRightSkisMagnet;
        case T::runRocket:
            kind = left ? T::moveRocketLeft : T::moveRocketRight;
            return left ? aniLeftRocket : aniRightRocket;
        case T::runRocketMagnet:
            kind = left ? T::moveRocketMagnetLeft : T::moveRocketMagnetRight;
            return left ? aniLeftRocketMagnet : aniRightRocketMagnet;
        default:
            kind = T::none;
            return none;
    }
}

const HeroClipList* HeroController::SideClipList(bool left, TypeAniRun& kind) const {
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runCable:
            kind = left ? T::moveCableLeft : T::moveCableRight;
            return left ? &aniLeftCable : &aniRightCable;
        case T::runCableMagnet:
            kind = left ? T::moveCableMagnetLeft : T::moveCableMagnetRight;
            return left ? &aniLeftCableMagnet : &aniRightCableMagnet;
        default:
            return nullptr;
    }
}

bool HeroController::CheckAniRunBasic() const {
    return TypeAniRunIn(mesAniRunNow, 2, 10);
}
bool HeroController::CheckAniAllowReturnRun() const {
    return !TypeAniRunIn(mesAniRunNow, 12, 26);
}
bool HeroController::CheckAniAllowJump() const {
    return !TypeAniRunIn(mesAniRunNow, 12, 19) && !Flying();
}
bool HeroController::CheckAniAllowDown() const {
    return !Flying();
}
bool HeroController::CheckAniAllowSkis() const {
    return !Modules::useSkis && !Flying();
}

void HeroController::ReturnRunBasic() {
    const StatusGame s = Modules::statusGame;
    if (s == StatusGame::flyScene &&
        (mesAniRunNow == TypeAniRun::balloonUp || mesAniRunNow == TypeAniRun::balloonDown)) {
        if (!ClipFinished()) return;
        if (mesAniRunNow == TypeAniRun::balloonDown) {
            SetReturnRunBasic(true);
            Modules::statusGame = StatusGame::play;
        } else {
            CallAniNew(aniDriver, TypeAniRun::balloonDriver, true, 1, 0, Modules::maxSpeedAni);
            FlyBalloon();
        }
        return;
    }
    if (s == StatusGame::over && statusHero == StatusHero::fallB) {
        if (ClipFinished()) ShowPanelCrack();
        return;
    }
    // A contact clears the clip kind; a looping clip never finishes, so it goes back to
    // the run loop at once and the kind says again what plays.
    if (s == StatusGame::play && !CheckAniRunBasic() &&
        (ClipFinished() || (mesAniRunNow == TypeAniRun::none && ClipLooping())))
        SetReturnRunBasic(true);
}

void HeroController::SetReturnRunBasic(bool autoReturn) {
    if (ResetDown(true, true) || overBonusRoad) return;
    if (autoReturn && !CheckAniAllowReturnRun()) return;
    if (mesAniRunNow == TypeAniRun::callSkis) {
        if (typeAniRun == TypeAniRun::runSkisMagnet)
            CallAniNew(aniRunSkisMagnet, TypeAniRun::runSkisMagnet, true, 1, Modules::moreSpeedAni,
                       Modules::maxSpeedAni);
        else
            CallAniNew(aniRunSkis, TypeAniRun::runSkis, true, 1, Modules::moreSpeedAni,
                       Modules::maxSpeedAni);
        RemoveSpeedSlow();
        statusHero = StatusHero::run;
        return;
    }
    PlayRunLoop();
    if ((typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet) && skisHide)
        skisHide->SetActive(true);
    statusHero = StatusHero::run;
}

// ---- running modes --------------------------------------------------------------------

void HeroController::SetAniAddSkis() {
    if (typeAniRun == TypeAniRun::runNormal) typeAniRun = TypeAniRun::runSkis;
    if (typeAniRun == TypeAniRun::runMagnet) typeAniRun = TypeAniRun::runSkisMagnet;
    if (aniCallSkis.empty() || !aniHero || !aniHero->HasClip(aniCallSkis)) {
        const HeroClip& run =
            typeAniRun == TypeAniRun::runSkisMagnet ? aniRunSkisMagnet : aniRunSkis;
        CallAniNew(run, typeAniRun, false, 1, 0, kNoCap);
        RemoveSpeedSlow();
    } else {
        CallAniNew(aniCallSkis, TypeAniRun::callSkis, false, 1, 0, kNoCap);
    }
    ResetDown(false, false);
}

void HeroController::SetAniRemoveSkis() {
    if (typeAniRun == TypeAniRun::runSkis) typeAniRun = TypeAniRun::runNormal;
    if (typeAniRun == TypeAniRun::runSkisMagnet) typeAniRun = TypeAniRun::runMagnet;
    PlayRunLoop();
}

void HeroController::SetAniAddMagnet() {
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runNormal:
            typeAniRun = T::runMagnet;
            break;
        case T::runSkis:
            typeAniRun = T::runSkisMagnet;
            break;
        case T::runRocket:
            typeAniRun = T::runRocketMagnet;
            break;
        case T::runCable:
            typeAniRun = T::runCableMagnet;
            break;
        default:
            break;
    }
}

void HeroController::SetAniRemoveMagnet() {
    using T = TypeAniRun;
    switch (typeAniRun) {
        case T::runMagnet:
            typeAniRun = T::runNormal;
            break;
        case T::runSkisMagnet:
            typeAniRun = T::runSkis;
            break;
        case T::runRocketMagnet:
            typeAniRun = T::runRocket;
            break;
        case T::runCableMagnet:
            typeAniRun = T::runCable;
            break;
        default:
            break;
    }
}

void HeroController::SetAniAddRocket() {
    typeAniRun = Modules::useMagnet ? TypeAniRun::runRocketMagnet : TypeAniRun::runRocket;
    PlayRunLoop();
}

void HeroController::SetAniAddCable() {
    typeAniRun = Modules::useMagnet ? TypeAniRun::runCableMagnet : TypeAniRun::runCable;
    PlayRunLoop();
}

void HeroController::SetAniAddJumper() {
    typeAniRun = TypeAniRun::runJumper;
    CallAniNew(aniRunJumper, TypeAniRun::runJumper, false, 1, 0, kNoCap);
}

void HeroController::SetAniAddBonus() {
    typeAniRun = TypeAniRun::runNormal;
    CallAniNew(aniRunBonus, TypeAniRun::runBonus, false, 1, 0, kNoCap);
}

void HeroController::SetAniAfterFall() {
    if (Modules::useSkis)
        typeAniRun = Modules::useMagnet ? TypeAniRun::runSkisMagnet : TypeAniRun::runSkis;
    else
        typeAniRun = Modules::useMagnet ? TypeAniRun::runMagnet : TypeAniRun::runNormal;
}

// ---- hoverboard, chaser, tutorial -----------------------------------------------------

void HeroController::UseSkis() {
    if (Modules::statusGame != StatusGame::play || Modules::useBonus || !CheckAniAllowSkis() ||
        Modules::totalSkis < 1)
        return;
    if (InGuide()) {
        if (Modules::stepGuide == 4) TutorialStep(Gesture::skis);
        if (InGuide() && Modules::stepGuide != 5) return;
    }
    StartSkis();
}

void HeroController::UpdateFarEnemy() {
    Modules::distanceEnemy = std::min(2, Modules::distanceEnemy + 1);
}

void HeroController::TutorialStep(Gesture g) {
    if (!InGuide()) return;
    struct Step {
        int before;
        Gesture gesture;
        const char* text;
        float arrowZ;  // < 0: the arrow is hidden
    };
    static constexpr Step kSteps[] = {
        {0, Gesture::left, "playSwipeRight", 180},
        {1, Gesture::right, "playSwipeUp", 270},
        {2, Gesture::up, "playSwipeDown", 90},
        {3, Gesture::down, "playUseHoverboard", -1},
    };
    platform::GameObject* panel = Modules::panelGameGuide.get();
    auto setText = [&](const char* key) {
        platform::GameObject* text =
            panel ? Modules::GetChildGameObject(panel, "TextGuide") : nullptr;
        if (auto* t = text ? text->GetComponent<platform::Text>() : nullptr)
            if (const TextList* list = GuideText(key)) t->SetText(Localised(*list));
    };
    for (const Step& s : kSteps) {
        if (s.before != Modules::stepGuide || s.gesture != g) continue;
        Modules::stepGuide = s.before + 1;
        setText(s.text);
        if (platform::GameObject* arrow =
                panel ? Modules::GetChildGameObject(panel, "ArrowGuide") : nullptr) {
            if (s.arrowZ < 0)
                arrow->SetActive(false);
            else
                arrow->transform().SetLocalEulerAngles({0, 0, s.arrowZ});
        }
        return;
    }
    if (Modules::stepGuide == 4 && g == Gesture::skis) {
        Modules::stepGuide = 5;
        if (Modules::totalHeadStart < 1) {
            setText("playBeginMove");
            Modules::gameGuide = "NO";
            Modules::SaveGameGuide();
            Invoke("RemoveGuide", 1.0);
        } else {
            // The tutorial goes on to the head-start button.
            setText("playUseHoverbike");
            Modules::SetAllowHoverbike(true);
            // The run start hid the icon's picture; the object itself stays active.
            if (platform::GameObject* icon =
                    panel ? Modules::GetChildGameObject(panel, "IconItemBuy") : nullptr) {
                icon->SetActive(true);
                if (auto* pic = icon->GetComponent<platform::Graphic>()) pic->SetEnabled(true);
            }
        }
    }
}

void HeroController::RemoveGuide() {
    if (auto* panelGameGuide = Modules::panelGameGuide.get()) panelGameGuide->SetActive(false);
    if (auto* page = PageMainGame::Current()) page->ShowMissionsChallenge();
}

void HeroController::DestroyBalloon() {
    if (myHotAirBalloon) platform::GameObject::Destroy(myHotAirBalloon);
    myHotAirBalloon = nullptr;
}

void HeroController::PlaySound(const std::shared_ptr<platform::AudioClip>& clip) {
    Modules::PlayAudioClipFree(clip, false);
}

// ---- restart and menus ----------------------------------------------------------------

void HeroController::ReStart() {
    if (onlyShowMenu > 0) return;
    ResetCameraFollow();
    mesStartMove = false;
    doneMoveLeftRight = true;
    mesStartJump = false;
    doneJumpHero = true;
    mesStartBack = false;
    doneBackHero = true;
    ResetDown(false, false);
    numberLaneOld = numberLaneNew = 0;
    handleJumpSkisWall = 0;
    addMoreMove = 0;
    Vec3 p = transform().position();
    transform().SetPosition({0, p.y, 0});
    oldPointBefore = transform().position();
    overBonusRoad = false;
    checkFalling = false;
    AddForceHero(7);
    statusHero = StatusHero::run;
    typeAniRun = TypeAniRun::runNormal;
    CallAniNew(aniRunNormal, TypeAniRun::runNormal, true, 1, Modules::moreSpeedAni,
               Modules::maxSpeedAni);
    CancelInvoke();
    Invoke("UpdateFarEnemy", double(Modules::timeFarEnemy));
    InvokeRepeating("CheckCeintBlock", 0.5, 0.5);
}

void HeroController::SetupShowMenu(int indexValue) {
    onlyShowMenu = indexValue;
    if (indexValue > 0 && body_) {
        platform::GameObject::Destroy(body_);
        body_ = nullptr;
    }
}

// ---- contacts -------------------------------------------------------------------------

void HeroController::OnCollisionEnter(const platform::Collision& c) {
    platform::GameObject* other = c.gameObject;
    if (!other) return;
    const StatusGame s = Modules::statusGame;
    if (s != StatusGame::play && s != StatusGame::flyScene) {
        checkEnterExitCol = IdOf(other);
        return;
    }
    doneJumpHero = true;
    // So that the return to the run loop replaces a held jump or fall clip, and a clip that
    // plays once (the trampoline's) gives way to the run loop.
    if (s != StatusGame::flyScene && handleJumpSkisWall == 0) mesAniRunNow = TypeAniRun::none;

    HeroContact hc;
    if (!c.contacts.empty()) {
        hc.hasPoint = true;
        hc.point = c.contacts.back().point;
        const platform::Transform& frame = myCollider ? myCollider->transform() : transform();
        hc.localPoint = frame.InverseTransformPoint(hc.point);
    }
    hc.isDown = isDown;
    hc.otherPosition = other->transform().position();
    hc.otherTop = c.collider ? c.collider->bounds().max().y : hc.otherPosition.y;
    hc.oldX = oldPointBefore.x;
    hc.heroZ = transform().position().z;
    hc.barrier = HeroObstacleLookup::BarrierOf(other);
    lastContact_ = other->name();
    if (auto* parent = other->transform().parent())
        lastContact_ += " in " + parent->gameObject()->name();
    HeroContactClass cls = ClassifyHeroContact(hc);
    typeCollider = cls.type;
    if (cls.recordFloor) checkEnterExitCol = IdOf(other);
    if (Flying()) return;

    switch (typeCollider) {
        case TypeCollider::bottom:
            if (!checkFalling) break;
            if (s == StatusGame::flyScene) {
                if (mesAniRunNow != TypeAniRun::balloonDriver) break;
                // The balloon lands.
                HandleOnTerrain();
                CallAniNew(aniMoveDown, TypeAniRun::balloonDown, false, 1, 0, kNoCap);
                if (myHotAirBalloon) {
                    myHotAirBalloon->transform().SetParent(&other->transform(), true);
                    Invoke("DestroyBalloon", 3.0);
                }
                if (auto* cam = CameraController::Current()) {
                    if (auto* fog = cam->gameObject()->GetComponent<ChangeHeightFog>()) {
                        fog->ResetValue();
                        fog->SetEnabled(false);
                    }
                }
            } else {
                HandleOnTerrain();
                if (!isDown) SetReturnRunBasic(false);
                AutoControlLast();
            }
            break;
        case TypeCollider::left:
        case TypeCollider::right:
            ResponseSideContact(typeCollider, hc.barrier);
            break;
        case TypeCollider::front:
            ResponseFrontContact(hc.barrier);
            break;
        case TypeCollider::slower:
            ColliderObjectSlowSpeed();
            break;
        case TypeCollider::top:
            break;
    }
}

void HeroController::OnCollisionExit(const platform::Collision& c) {
    if (Modules::statusGame != StatusGame::play || !c.gameObject) return;
    if (IdOf(c.gameObject) != checkEnterExitCol) return;
    if (mesStartMove || mesStartJump || mesStartBack) return;
    // Off the end of a roof or a train.
    SetRigibodyNormal();
    AddForceHero(7);
    if (!isDown && !CheckNearGround(5.5f)) {
        checkFalling = true;
        SetAniFalling();
        if (auto* cam = CameraController::Current()) cam->timeFollow = cam->originTimeFollow;
    }
}

void HeroController::ResponseSideContact(TypeCollider side,
                                         const std::optional<HeroObstacleFacts>& b) {
    const bool left = side == TypeCollider::left;
    if (!doneBackHero) {
        // Hit again while being pushed back.
        if (Modules::useSkis)
            RebornSkis();
        else
            ColliderWithBarrier(HeroObstacleFacts::Falling::backScene);
        return;
    }
    if (handleJumpSkisWall != 0) return;
    if (b && b->supportSkis && Modules::useSkis) {
        // The hoverboard rides up the wall.
        JumpHero();
        handleJumpSkisWall = left ? 1 : 2;
        const bool magnet = Modules::useMagnet;
        if (left)
            CallAniNew(magnet ? aniLeftSkisWallMagnet : aniLeftSkisWall,
                       magnet ? TypeAniRun::wallLeftSkisMagnet : TypeAniRun::wallLeftSkis, false, 1,
                       0, kNoCap);
        else
            CallAniNew(magnet ? aniRightSkisWallMagnet : aniRightSkisWall,
                       magnet ? TypeAniRun::wallRightSkisMagnet : TypeAniRun::wallRightSkis, false,
                       1, 0, kNoCap);
        if (skisNow)
            if (auto* sparks = skisNow->GetComponentInChildren<PlaySparksSkis>(true))
                sparks->PlayParticle(left);
        doneMoveLeftRight = true;
        stopMoveLeftRight = true;
        return;
    }
    ColliderObjectSlowSpeed();
    if (Modules::statusGame != StatusGame::play) return;  // caught by the chaser
    GetCollWhenBack();
    if (doneBackHero) {
        BackHero(1.0f);
        doneMoveLeftRight = true;
        stopMoveLeftRight = true;
    }
}

void HeroController::ResponseFrontContact(const std::optional<HeroObstacleFacts>& b) {
    if (Modules::useSkis) {
        RebornSkis();
        return;
    }
    if (!b) return;  // only obstacles crash the runner
    PlaySound(Modules::audioColliderDie);
    ColliderWithBarrier(b->typeFalling);
}

void HeroController::ColliderObjectSlowSpeed() {
    if (Modules::statusGame != StatusGame::play || InGuide()) return;
    Modules::distanceEnemy -= 1;
    if (Modules::distanceEnemy > 0) {
        if (!Flying()) Modules::speedAddMoreUse = Modules::speedSlowCollider;
        Invoke("UpdateFarEnemy", double(Modules::timeFarEnemy));
    } else if (Modules::useSkis) {
        // The hoverboard is lost instead of the run.
        PanelShowUseItem::RemoveProgress(TypeItems::hoverboard);
        Modules::distanceEnemy = 2;
        statusHero = StatusHero::run;
    } else {
        ColliderWithBarrier(HeroObstacleFacts::Falling::policeCatch);
    }
    PlaySound(Modules::audioCollider);
}

void HeroController::ColliderWithBarrier(HeroObstacleFacts::Falling typeDie) {
    using F = HeroObstacleFacts::Falling;
    if (Modules::statusGame == StatusGame::stop) return;
    if (Modules::useBonus) {
        SetDownBonusRoad(1);
        return;
    }
    mesStartJump = false;
    doneJumpHero = true;
    SetBackObjectFollow();
    if (doneBackHero) {
        BackHero(1.0f);
        doneMoveLeftRight = true;
        stopMoveLeftRight = true;
    }
    CancelInvoke();
    lastTypeDie = typeDie;
    platform::Log::Get().info("crash: {} against {} at lane {}, height {:.2f}, score {:.0f}",
                              kTypeFallingNames[int(typeDie)], lastContact_, numberLaneOld,
                              transform().position().y, Modules::scorePlayer);
    double delay = 3.0;
    switch (typeDie) {
        case F::front:
            statusHero = StatusHero::fallA;
            CallAniNew(aniDieFront, TypeAniRun::dieFront, false, 1, 0, kNoCap);
            delay = 1.0;
            break;
        case F::back:
            statusHero = StatusHero::fallA;
            CallAniNew(aniDieBack, TypeAniRun::dieBack, false, 1, 0, kNoCap);
            delay = 1.0;
            break;
        case F::backScene:
            statusHero = StatusHero::fallB;
            CallAniNew(aniDieBackScene, TypeAniRun::dieBackScene, false, 1, 0, kNoCap);
            if (auto* cam = CameraController::Current()) cam->timeFollow = 0.01f;
            delay = 2.0;
            break;
        default:
            statusHero = StatusHero::fallC;
            CallAniNew(aniDieCatch, TypeAniRun::dieCatch, false, 1, 0, kNoCap);
            Modules::distanceEnemy = 0;
            if (auto* chaser = Chaser()) chaser->SetNearFarPoint(false);
            break;
    }
    if (auto* panelChallenge = Modules::panelChallenge.get()) panelChallenge->SetActive(false);
    Modules::statusGame = StatusGame::over;
    Invoke("ShowBoxSaveMe", delay);
}

void HeroController::RebornSkis() {
    PlayParticles(Modules::parSkisCollider.get());
    PlaySound(Modules::audioParColSkis);
    ClearSurroundings();
    PanelShowUseItem::RemoveProgress(TypeItems::hoverboard);
    Modules::distanceEnemy = 2;
    statusHero = StatusHero::run;
}

void HeroController::ClearSurroundings() {
    const Vec3 at =
        Modules::mainCharacter ? Modules::mainCharacter.get()->transform().position() : Vec3(0);
    const float radius = Modules::rangeReborn * Modules::speedGame;
    for (platform::Collider* c : Physics::OverlapSphere(at, radius, ~0u)) {
        platform::GameObject* go = c ? c->gameObject() : nullptr;
        if (!go) continue;
        if (auto* b = go->GetComponent<BarrierInformation>()) {
            platform::GameObject* parent = b->parentBarrier ? b->parentBarrier : go;
            if (b->neverDestroy) continue;
            if (auto* ctrl = parent->GetComponent<BarrierController>()) ctrl->ResetBarrier();
            parent->SetActive(false);
        } else if (auto* item = go->GetComponent<ItemInformation>()) {
            const TypeItems t = item->typeItem;
            if (t == TypeItems::nextGate || t == TypeItems::startTunner ||
                t == TypeItems::endTunner)
                continue;
            item->ResetItem();
            go->SetActive(false);
        }
    }
}

void HeroController::ShowBoxSaveMe() {
    if (Modules::statusGame == StatusGame::stop) return;
    // The run's recording ends with the crash, a race's too; its video can be shared from
    // the revive dialog.
    if (auto* page = PageMainGame::Current()) page->ButtonStopRecord();
    if (Modules::startViewOnline) {
        Modules::Race().CancelRoom();
        return;
    }
    if (Modules::statusGame != StatusGame::over || !Modules::mesSaveMeBox) {
        if (Modules::statusGame == StatusGame::over) Modules::HandleGameOver();
        return;
    }
    Modules::mesSaveMeBox.get()->SetActive(true);
    if (auto* anim = Modules::mesSaveMeBox.get()->GetComponent<platform::Animator>())
        anim->SetTrigger("TriOpen");
    if (auto* mes = Modules::mesSaveMeBox.get()->GetComponent<MessageSaveMe>())
        mes->StartShowMessage();
}

void HeroController::SetStopGame() {
    SetRigibodyNormal();
    CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1, 0, 1.0f);
    statusHero = StatusHero::fallB;
    Modules::statusGame = StatusGame::stop;
    if (auto* page = PageMainGame::Current()) page->ButtonStopRecord();
    CancelInvoke();
}

void HeroController::SetBackObjectFollow() {
    if (auto* cam = CameraController::Current()) {
        cam->ResetTimeFollow();
        cam->SetObjectFollow(Modules::mainCharacter.get());
    }
    if (itemCamera) platform::GameObject::Destroy(itemCamera);
    itemCamera = nullptr;
}

EnemyController* HeroController::Chaser() {
    if (!Modules::containMainGame) return nullptr;
    auto list = Modules::containMainGame.get()->GetComponentsInChildren<EnemyController>();
    return list.empty() ? nullptr : list.front();
}

void HeroController::PlayParticles(platform::GameObject* go) {
    if (!go) return;
    go->SetActive(true);
    if (auto* ps = go->GetComponent<platform::ParticleSystem>()) {
        ps->Stop();
        ps->Play();
    }
}

void HeroController::ShowPanelCrack() {
    platform::GameObject* crack = Modules::panelCrackGlass.get();
    if (!crack || crack->activeSelf()) return;
    crack->SetActive(true);
    PlaySound(Modules::audioBrokenGlass);
    if (auto* cam = CameraController::Current()) cam->timeFollow = cam->originTimeFollow;
}

}  // namespace zarvel

namespace zarvel {

// ---- power-ups ------------------------------------------------------------------------

namespace {

SpriteRef IconItem(size_t i) {
    return i < Modules::listIconItem.size() ? Modules::listIconItem[i] : nullptr;
}

void SetTextOf(platform::Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

}  // namespace

void HeroController::AddCoin() {
    Modules::coinPlayer += 1;
    SetTextOf(Modules::textCoinPlay.get(), std::to_string(Modules::coinPlayer));
}

void HeroController::UpdateXPoint() {
    std::string shown = "x";
    shown += std::to_string(Modules::xPointPlayer);
    SetTextOf(Modules::textXPointPlay.get(), shown);
}

void HeroController::SetLaneFollowItem(float x) {
    const float r = std::nearbyint(x);  // halves to even
    const int lane = r < -1 ? -1 : (r > 1 ? 1 : 0);
    numberLaneOld = numberLaneNew = lane;
    SetHeroX(float(lane) * moveLeftRight);
    oldPointBefore = transform().position();
}

void HeroController::CreateEffectItemFly(float s) {
    Modules::speedAddMoreUse = Modules::speedAddUseRocket * s;
    if (Modules::parSpeedFly)
        if (auto* ps = Modules::parSpeedFly.get()->GetComponent<platform::ParticleSystem>())
            ps->Play();
    if (myCollider) {
        Vec3 sc = myCollider->transform().localScale();
        myCollider->transform().SetLocalScale({originScaleX * 2, sc.y, sc.z});
    }
}

void HeroController::RemoveEffectItemFly() {
    Modules::speedAddMoreUse = 1.0f;
    if (Modules::parSpeedFly)
        if (auto* ps = Modules::parSpeedFly.get()->GetComponent<platform::ParticleSystem>())
            ps->Stop();
    if (myCollider) {
        Vec3 sc = myCollider->transform().localScale();
        myCollider->transform().SetLocalScale({originScaleX, sc.y, sc.z});
    }
}

namespace {
// Gives a runner's object the look of the pickup of that kind.
void LookOfPickup(platform::GameObject* go, TypeItems kind, platform::Vec3 size, uint32_t color) {
    TrackObjectDesc look;
    look.kind = "powerUp";
    look.name = go->name();
    look.size = size;
    look.color = platform::Color::FromHex(color);
    look.item = TrackItemData{};
    look.item->typeItem = kind;
    TrackDecoration::Apply(go, look);
}
}  // namespace

platform::GameObject* HeroController::AttachItem(platform::GameObject* model, const char* name,
                                                 int typeMagnet) {
    RemoveItem(name);
    platform::GameObject* go = Modules::SetModelUseItem(&transform(), codeBody, model, name, true);
    // A body that cannot wear the model still has the power-up: its pull then works from
    // the runner's chest.
    if (!go && typeMagnet >= 0) {
        go = platform::GameObject::Create(name, &transform());
        go->transform().SetLocalPosition({0, 1, 0});
    }
    if (go && typeMagnet >= 0)
        go->AddComponent<MagnetController>()->typeMagnet = TypeMagnet(typeMagnet);
    return go;
}

void HeroController::RemoveItem(const char* name) {
    Modules::RemoveModelUseItem(&transform(), name);
}

void HeroController::HideSkisModel() {
    if (skisNow && skisNow->activeSelf())
        skisHide = Modules::HideModelUseItem(&transform(), "Skis");
}

void HeroController::RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy) {
    using T = TypeItems;
    switch (codeItem) {
        case T::coin:
            AddCoin();
            break;
        // Goods picked up are saved at once, like every other balance: a game closed
        // mid-run keeps them.
        case T::key:
            Modules::totalKey += 1;
            Modules::SaveKey();
            break;
        case T::sneaker:
            if (!Modules::usePower) {
                AttachItem(Modules::itemShoeLeft.get(), "ShoeLeft", int(TypeMagnet::sneaker));
                AttachItem(Modules::itemShoeRight.get(), "ShoeRight", -1);
                Modules::usePower = true;
            }
            PanelShowUseItem::SetPanelShowItem(T::sneaker, IconItem(1));
            break;
        case T::magnet:
            if (!Modules::useMagnet) {
                AttachItem(Modules::itemMagnet.get(), "Magnet", int(TypeMagnet::magnet));
                Modules::useMagnet = true;
                SetAniAddMagnet();
            }
            PanelShowUseItem::SetPanelShowItem(T::magnet, IconItem(2));
            break;
        case T::jetpack:
        case T::hoverbike:
            StartFlight(codeItem, pointXItems);
            break;
        case T::trampoline:
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            PanelShowUseItem::RemoveProgress(T::jetpack);
            PanelShowUseItem::RemoveProgress(T::hoverbike);
            HideSkisModel();
            if (Modules::useCable) RemoveCableItem(false);
            if (Modules::useRocket) RemoveRocketItem(false);
            Modules::useJumper = true;
            CreateEffectItemFly(0.75f);
            SetAniAddJumper();
            ResetDown(false, false);
            JumpHero();
            break;
        case T::xpoint:
            if (!Modules::useXPoint) {
                Modules::numberXpoint = Modules::xPointPlayer;
                Modules::xPointPlayer += Modules::numberXpoint;
                Modules::useXPoint = true;
                EffectAddPoint::Show(Modules::numberXpoint, {16, -60, 0},
                                     Modules::containEffectAddPoint.get(), 0.3f);
                Invoke("UpdateXPoint", 0.3);
            }
            PanelShowUseItem::SetPanelShowItem(T::xpoint, IconItem(4));
            break;
        case T::hoverboard:
            Modules::totalSkis = std::min(Modules::totalSkis + 1, Modules::maxHoverboard);
            Modules::SaveSkis();
            break;
        case T::scoreBooster:
            if (useBuy) {
                Modules::xPointPlayer += 1;
                EffectAddPoint::Show(1, {16, -60, 0}, Modules::containEffectAddPoint.get(), 0.3f);
                Invoke("UpdateXPoint", 0.3);
            } else {
                Modules::totalScoreBooster =
                    std::min(Modules::totalScoreBooster + 1, Modules::maxScorebooster);
                Modules::SaveScoreBooster();
            }
            break;
        case T::headStart:
            Modules::totalHeadStart = std::min(Modules::totalHeadStart + 1, Modules::maxHeadstart);
            Modules::SaveHeadStart();
            break;
        case T::mysteryBox:
            Modules::totalMysteryBox += 1;
            break;
        case T::balloon: {
            SetLaneFollowItem(pointXItems);
            RemoveEffectItemFly();
            mesStartMove = mesStartJump = mesStartBack = false;
            doneMoveLeftRight = doneJumpHero = doneBackHero = true;
            Modules::distanceEnemy = 2;
            Modules::statusGame = StatusGame::flyScene;
            PanelShowUseItem::RemoveProgress(T::jetpack);
            PanelShowUseItem::RemoveProgress(T::hoverbike);
            HideSkisModel();
            Modules::useCable = Modules::useRocket = Modules::useJumper = false;
            RemoveItem("Cable");
            RemoveItem("Rocket");
            SetAniAfterFall();
            CallAniNew(aniMoveUp, TypeAniRun::balloonUp, false, 1, 0, kNoCap);
            if (!aniHero || !aniHero->GetState(aniMoveUp)) FlyBalloon();  // no rising clip
            if (auto* cam = CameraController::Current()) cam->UpdateDeltaPoint({0, 3, 0});
            if (auto* high = HighItemsController::Current()) high->ResetAllItems();
            break;
        }
        case T::missions:
        case T::challenge: {
            // A completed mission or word pays at once; boosters won show their buttons.
            const bool done = codeItem == T::missions ? Modules::EatItemMissions()
                                                      : Modules::EatItemChallenge(indexChallenge);
            const int kind = codeItem == T::missions ? Modules::indexBonusMissions
                                                     : Modules::indexBonusChallenge;
            if (done && (kind == 3 || kind == 4)) ButtonItemBuy::ReCreateButtonItemBuys();
            // A letter shows the challenge panel for a moment.
            if (codeItem == T::challenge && !done && Modules::panelChallenge.get())
                Invoke("AudoHideChallenge", 2.0);
            break;
        }
        case T::roadBonus:
            SetLaneFollowItem(pointXItems);
            Modules::distanceEnemy = 2;
            Modules::useBonus = true;
            Modules::SetAllowHoverbike(false);
            Modules::statusGame = StatusGame::bonusEffect;
            Modules::runAffterDownBonus = false;
            for (T t : {T::hoverboard, T::sneaker, T::magnet, T::xpoint, T::jetpack, T::hoverbike})
                PanelShowUseItem::RemoveProgress(t);
            if (Modules::useSkis) RemoveSkisItem(false);
            if (Modules::usePower) RemovePowerItem();
            if (Modules::useMagnet) RemoveMagnetItem(false);
            if (Modules::useXPoint) RemoveXPointItem();
            if (Modules::useCable) RemoveCableItem(false);
            if (Modules::useRocket) RemoveRocketItem(false);
            SetAniAddBonus();
            JumpHero();
            break;
        case T::boxBonus: {
            if (!Modules::useBonus) break;
            PlaySound(Modules::audioEatBonusBox);
            // One of four rewards, equally likely, paid like a mission's: the caps, the banner
            // and the booster buttons' rebuild apply.
            {
                static constexpr int kAmounts[] = {0, 15, 15, 10, 7};
                const int kind = platform::Random::Range(1, 5);
                Modules::BonusMissionsChallenge(kind, "", kAmounts[kind], Vec3{0, 0, 0});
            }
            SetDownBonusRoad(2);
            break;
        }
        case T::nextGate:
        case T::startTunner:
        case T::endTunner:
            break;
    }
}

// The jetpack or the hoverbike: up to flight height in the pickup's lane, ending the other
// flight; picked up again, only its timer restarts.
void HeroController::StartFlight(TypeItems kind, float x) {
    const bool rocket = kind == TypeItems::jetpack;
    bool& active = rocket ? Modules::useRocket : Modules::useCable;
    const SpriteRef icon = IconItem(rocket ? 3 : 5);
    if (active) {
        PanelShowUseItem::SetPanelShowItem(kind, icon);
        return;
    }
    SetLaneFollowItem(x);
    Modules::distanceEnemy = 2;
    PanelShowUseItem::RemoveProgress(rocket ? TypeItems::hoverbike : TypeItems::jetpack);
    HideSkisModel();
    Modules::useRocket = Modules::useCable = Modules::useJumper = false;
    RemoveItem(rocket ? "Cable" : "Rocket");
    AttachItem(rocket ? Modules::itemRocket.get() : Modules::itemCable.get(),
               rocket ? "Rocket" : "Cable", -1);
    active = true;
    PanelShowUseItem::SetPanelShowItem(kind, icon);
    CreateEffectItemFly(1.0f);
    if (rocket)
        SetAniAddRocket();
    else
        SetAniAddCable();
    JumpHero();
}

void HeroController::StartSkis() {
    PlaySound(Modules::audioUpSkis);
    PanelShowUseItem::SetPanelShowItem(TypeItems::hoverboard, IconItem(0));
    Modules::useSkis = true;
    Modules::totalSkis -= 1;
    Modules::SaveSkis();
    // The chosen board under the runner's feet; it also picks up the coins it rides over.
    // A body with no place for it rides the board's pickup look instead.
    skisNow = AttachItem(mySkis, "Skis", int(TypeMagnet::hoverboard));
    if (skisNow->transform().parent() == &transform()) {  // worn models hang on a bone
        skisNow->transform().SetLocalPosition({0, 0.15f, 0});
        LookOfPickup(skisNow, TypeItems::hoverboard, {1.1f, 0.3f, 2.6f}, 0x4cc9f0);
    }
    for (auto* c : skisNow->GetComponentsInChildren<platform::Collider>(true)) c->SetEnabled(false);
    SetAniAddSkis();
}

void HeroController::RemoveSkisItem(bool setAni) {
    Modules::useSkis = false;
    RemoveItem("Skis");
    skisNow = nullptr;
    skisHide = nullptr;
    if (setAni) SetAniRemoveSkis();
}

void HeroController::RemovePowerItem() {
    Modules::usePower = false;
    RemoveItem("ShoeLeft");
    RemoveItem("ShoeRight");
}

void HeroController::RemoveMagnetItem(bool setAni) {
    Modules::useMagnet = false;
    RemoveItem("Magnet");
    if (setAni) SetAniRemoveMagnet();
}

void HeroController::EndFlight(bool& flag, bool setAni) {
    flag = false;
    if (setAni) {
        SetAniAfterFall();
        SetAniFalling();
    }
    RemoveEffectItemFly();
}

void HeroController::RemoveRocketItem(bool setAni) {
    RemoveItem("Rocket");
    EndFlight(Modules::useRocket, setAni);
}

void HeroController::RemoveJumperItem(bool setAni) {
    EndFlight(Modules::useJumper, setAni);
}

void HeroController::RemoveCableItem(bool setAni) {
    RemoveItem("Cable");
    EndFlight(Modules::useCable, setAni);
}

void HeroController::RemoveXPointItem() {
    if (!Modules::useXPoint) return;
    Modules::xPointPlayer -= Modules::numberXpoint;
    Modules::useXPoint = false;
    UpdateXPoint();
}

void HeroController::ResetItemUse() {
    for (const char* name :
         {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Parasol", "Cable"})
        RemoveItem(name);
    skisNow = skisHide = nullptr;
    if (Modules::useXPoint) {
        Modules::xPointPlayer -= Modules::numberXpoint;
        UpdateXPoint();
    }
    RemoveEffectItemFly();
}

// ---- bonus road -----------------------------------------------------------------------

namespace {
bool CoverShown() {
    platform::GameObject* cover = Modules::panelBGEffectBonus.get();
    if (!cover) return true;  // nothing to wait for
    auto* a = cover->GetComponent<platform::Animator>();
    return !a || a->IsInState("BGEffectBonusRoadShow");
}
void TriggerOn(platform::GameObject* go, const char* trigger) {
    if (!go) return;
    if (auto* a = go->GetComponent<platform::Animator>()) a->SetTrigger(trigger);
}
}  // namespace

bool HeroController::HoldBonusLift() {
    Vec3 p = transform().position();
    if (!Modules::startBonusRoad) {
        if (!hideMeshBonus && CoverShown()) {
            hideMeshBonus = true;
            for (auto* c : transform().children()) c->gameObject()->SetActive(false);
            numberLaneOld = numberLaneNew = 0;
            SetHeroX(0);
            oldPointBefore = transform().position();
            if (auto* chaser = Chaser()) chaser->HideMesh();
            if (auto* terrain = TerrainController::Main()) terrain->SetBonusScene();
            if (auto* cam = CameraController::Current()) {
                cam->SetPointAngle({0, 19.5f, -5.5f}, {25, 0, 0}, Modules::timeShowChest, 1.0f);
                Modules::PlayAudioClipLoop(Modules::audioRoadBonus, &cam->transform());
            }
            TriggerOn(Modules::panelBGEffectBonus.get(), "TriClose");
        }
        transform().SetPosition({p.x, jumpBonusHeight, 0});
        return true;
    }
    // The track has turned onto the bonus road: the runner drops onto it.
    Modules::statusGame = StatusGame::play;
    Modules::startBonusRoad = false;
    mesStartMove = mesStartBack = false;
    doneMoveLeftRight = doneBackHero = true;
    hideMeshBonus = false;
    for (auto* c : transform().children()) c->gameObject()->SetActive(true);
    SetAniFalling();
    ResetCameraFollow();
    return false;
}

void HeroController::SetDownBonusRoad(int typeAni) {
    if (Modules::statusGame == StatusGame::bonusEffect) return;
    overBonusRoad = true;
    Modules::statusGame = StatusGame::bonusEffect;
    if (typeAni == 1)
        CallAniNew(aniDieBack, TypeAniRun::dieBack, false, 1, 0, kNoCap);
    else if (typeAni == 0)
        SetAniFalling();
    else
        CallAniNew(aniIdleMenu, TypeAniRun::idleMenu, true, 1, 0, 1.0f);
    if (Modules::panelBGEffectBonus) {
        Modules::panelBGEffectBonus.get()->SetActive(true);
        TriggerOn(Modules::panelBGEffectBonus.get(), "TriOpen");
    }
    Invoke("CheckEffectBonusDone", 0.1);
}

void HeroController::CheckEffectBonusDone() {
    platform::GameObject* cover = Modules::panelBGEffectBonus.get();
    auto* a = cover ? cover->GetComponent<platform::Animator>() : nullptr;
    if (a && !a->IsInState("BGEffectBonusRoadShow")) {
        Invoke("CheckEffectBonusDone", 0.1);
        return;
    }
    RemoveSpeedSlow();
    Modules::useBonus = false;
    Modules::SetAllowHoverbike(true);
    numberLaneOld = numberLaneNew = 0;
    transform().SetPosition({0, jumpCableHeight, 0});
    oldPointBefore = transform().position();
    mesStartMove = mesStartJump = mesStartBack = false;
    doneMoveLeftRight = doneBackHero = true;
    doneJumpHero = false;
    checkFalling = true;
    SetAniFalling();
    SetRigibodyNormal();
    AddForceHero(7);
    if (Modules::distanceEnemy < 2) {
        if (auto* chaser = Chaser()) chaser->ShowMesh();
        Invoke("UpdateFarEnemy", double(Modules::timeFarEnemy));
    }
    ResetCameraFollow();
    if (auto* terrain = TerrainController::Main()) terrain->SetNewScene(-1);
    Modules::runAffterDownBonus = true;
    if (auto* cam = CameraController::Current())
        Modules::PlayAudioClipLoop(Modules::audioBackgrond, &cam->transform());
    TriggerOn(cover, "TriClose");
    Modules::statusGame = StatusGame::play;
    overBonusRoad = false;
}

// ---- balloon flight -------------------------------------------------------------------

void HeroController::FlyBalloon() {
    checkFalling = false;
    ResetCameraFollow();
    speedFlying = numSpeedAct * speedBalloonFly;
    if (body_) {
        body_->SetKinematic(true);
        body_->SetUseGravity(false);
        body_->SetInterpolation(false);
    }
    mesFlyBalloon = true;
    if (auto* cam = CameraController::Current())
        if (auto* fog = cam->gameObject()->GetComponent<ChangeHeightFog>()) fog->SetEnabled(true);
    runTimeFlying = 0;
}

void HeroController::RunFlyBalloon() {
    if (!mesFlyBalloon) return;
    Vec3 p = transform().position();
    const float y = MoveTowards(p.y, balloonHeight, speedFlying * Time::deltaTime);
    transform().SetPosition({p.x, y, 0});
    if (y < balloonHeight) {
        if (auto* cam = CameraController::Current()) {
            Vec3 e = cam->transform().localEulerAngles();
            float pitch = std::remainder(e.x, 360.f);
            cam->transform().SetLocalEulerAngles(
                {std::max(0.f, pitch - 70.f * Time::deltaTime), e.y, e.z});
        }
        return;
    }
    if (!isFlying) {
        if (auto* terrain = TerrainController::Main()) terrain->SetNewScene(-1);
        isFlying = true;
    }
    SetFallBalloon();
}

void HeroController::SetFallBalloon() {
    // Nothing of the climb carries over into the fall.
    RemoveForceHero(false);
    RemoveSpeedSlow();
    checkFalling = true;
    isFlying = false;
    mesFlyBalloon = false;
    SetRigibodyNormal();
    if (auto* cam = CameraController::Current()) cam->ResetDeltaPoint();
}

// ---- pickups --------------------------------------------------------------------------

void HeroController::OnTriggerEnter(platform::Collider* other) {
    if (Modules::statusGame != StatusGame::play || !other || onlyShowMenu > 0) return;
    platform::GameObject* go = other->gameObject();
    auto* item = go ? go->GetComponent<ItemInformation>() : nullptr;
    if (!item || !item->startNow) return;
    const Vec3 at = go->transform().position();
    switch (item->typeItem) {
        case TypeItems::trampoline:
        case TypeItems::roadBonus:
            SetHeroX(at.x);
            break;
        case TypeItems::balloon:
            SetHeroX(at.x);
            item->ResetItem();
            go->SetActive(false);
            TakeBalloon(at.x);
            return;
        case TypeItems::challenge:
            valueChallenge = item->valueText;
            indexChallenge = item->indexText;
            break;
        case TypeItems::nextGate:
            if (item->pointFllow) {
                if (auto* cam = CameraController::Current()) {
                    cam->SetObjectFollow(item->pointFllow);
                    cam->timeFollow = 0.5f;
                }
                Invoke("SetBackObjectFollow", 2.0);
                return;
            }
            break;
        case TypeItems::startTunner:
            Modules::SetAllowHoverbike(false);
            return;
        case TypeItems::endTunner:
            Modules::SetAllowHoverbike(true);
            return;
        default:
            break;
    }
    PickUp(go, *item);
}

void HeroController::TakeBalloon(float x) {
    if (myHotAirBalloon) platform::GameObject::Destroy(myHotAirBalloon);
    // The runner's own balloon, looking like the one picked up; it carries nothing.
    myHotAirBalloon = platform::GameObject::Create("HotAirBalloon", &transform());
    myHotAirBalloon->transform().SetLocalPosition({0, 3.8f, 0});
    LookOfPickup(myHotAirBalloon, TypeItems::balloon, {3.2f, 3.2f, 3.2f}, 0xff7ad9);
    for (auto* c : myHotAirBalloon->GetComponentsInChildren<platform::Collider>(true))
        c->SetEnabled(false);
    RunFunctionItem(TypeItems::balloon, x, false);
}

void HeroController::PickUp(platform::GameObject* go, ItemInformation& item) {
    const Vec3 at = go->transform().position();
    auto* effects = HighItemsController::Current();
    if (item.typeItem == TypeItems::coin) {
        if (!item.Collectable()) return;
        if (effects)
            effects->PlayEffectEatCoins(at);  // with the coin's sound
        else
            Modules::PlayAudioClipFree(Modules::audioEatCoin, true);
        item.ResetItem();
        go->SetActive(false);
        RunFunctionItem(TypeItems::coin, at.x, false);
        return;
    }
    if (effects) effects->PlayEffectEatItems(at);
    item.ResetItem();
    if (item.typeItem != TypeItems::trampoline && item.typeItem != TypeItems::roadBonus)
        go->SetActive(false);
    RunFunctionItem(item.typeItem, at.x, false);
}

}  // namespace zarvel
