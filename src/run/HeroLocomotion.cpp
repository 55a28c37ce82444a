// The runner's movement: lanes, jumps, rolls, ground and falls, knock-back, ceilings.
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
#include "run/HeroController.h"
#include "run/HeroControllerShared.h"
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

using namespace heroshared;
using platform::Physics;
using platform::RaycastHit;
using platform::Time;
using platform::Vec3;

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
    // The jump of the running mode (the runs on foot and on the board have one), higher and
    // looping on the super sneakers.
    const bool power = Modules::usePower;
    HeroMode mode = HeroMode::normal;
    bool magnet = false;
    if (HeroClipTable::RunMode(typeAniRun, mode, magnet))
        if (const auto* row = HeroClipTable::Find(mode, HeroAction::jump, magnet, power))
            CallAniNew(clipTable.Many(*row), row->kind, power, power ? 2.0f : 1.75f, 0, kNoCap);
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
        if (Modules::panelBGEffectBonus.get()) Modules::panelBGEffectBonus.get()->SetActive(true);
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
    HeroMode mode = HeroMode::normal;
    bool magnet = false;
    if (HeroClipTable::RunMode(typeAniRun, mode, magnet))
        if (const auto* row = HeroClipTable::Find(mode, HeroAction::down, magnet))
            CallAniNew(clipTable.Many(*row), row->kind, false, 1, 0, kNoCap);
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
    // On foot or on the board; a flight comes down in these too (SetAniAfterFall first), its
    // own fall clips are not played.
    HeroMode mode = HeroMode::normal;
    bool magnet = false;
    if (HeroClipTable::RunMode(typeAniRun, mode, magnet) &&
        (mode == HeroMode::normal || mode == HeroMode::skis))
        if (const auto* row = HeroClipTable::Find(mode, HeroAction::fall, magnet))
            CallAniNew(clipTable.One(*row), row->kind, false, 1, 0, kNoCap);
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

}  // namespace zarvel
