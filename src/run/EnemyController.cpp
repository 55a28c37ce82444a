#include "run/EnemyController.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/anim/Animation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "run/HeroController.h"
#include "state/Modules.h"

namespace zarvel {

using platform::Time;
using platform::Vec3;

namespace {
constexpr float kNoCap = -1;
}

nlohmann::json EnemyController::DumpState() const {
    Vec3 p = transform().position();
    return {{"position", {p.x, p.y, p.z}}, {"oldDistanceEnemy", oldDistanceEnemy}};
}

void EnemyController::Start() {
    CallAniNew(aniIdleStart, StatusHero::idle, true, 1, 0, kNoCap);
}

bool EnemyController::Frozen() const {
    const StatusGame s = Modules::statusGame;
    return Time::timeScale == 0 || s == StatusGame::menu || s == StatusGame::start ||
           s == StatusGame::pause;
}

HeroController* EnemyController::Hero() {
    if (Modules::mainCharacter && !Modules::mainCharacter.get()->IsDestroyed())
        myHero = Modules::mainCharacter.get()->GetComponent<HeroController>();
    else
        myHero = nullptr;
    return myHero;
}

void EnemyController::ReStart(bool firstStart) {
    overGame = false;
    stepHero.clear();
    aniHero.clear();
    // The chaser is placed before the offset is measured, since detalPoint must hold the gap from
    // its new position. Clearing the queues above keeps the last run's path from being replayed.
    SetNearFarPoint(true);
    if (Hero()) detalPoint = myHero->transform().position() - transform().position();
    if (!firstStart)
        CallAniNew(aniRun, StatusHero::run, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
}

void EnemyController::SetNearFarPoint(bool newPointX) {
    Vec3 p = transform().position();
    float x = newPointX ? pointX : p.x;
    float y = Hero() ? myHero->transform().position().y : p.y;
    float z = Modules::distanceEnemy < 2 ? pointZNear : pointZFar;
    transform().SetPosition({x, y, z});
    // The target is set to the same spot, so Update does not pull the chaser back to an old one.
    pointNewEnemy = {x, y, z};
    if (Modules::distanceEnemy < 2)
        ShowMesh();
    else
        HideMesh();
}

void EnemyController::ShowMesh() {
    if (Modules::useBonus) return;  // never seen on the bonus road
    for (auto* c : transform().children()) c->gameObject()->SetActive(true);
}

void EnemyController::HideMesh() {
    for (auto* c : transform().children()) c->gameObject()->SetActive(false);
}

void EnemyController::FixedUpdate() {
    if (Frozen() || !Hero()) return;
    // The chaser keeps to the ground the runner runs on: ramps, roofs and drops, not the
    // arc of a jump (it plays its own jump clip there). Copied a few steps late, a jump
    // would lift its big body between the camera and the landing runner.
    Vec3 at = myHero->transform().position();
    if (myHero->statusHero == StatusHero::jump) at.y = std::min(at.y, myHero->GetGroundNear());
    stepHero.push_back(at);
    aniHero.push_back(myHero->statusHero);
    if (int(stepHero.size()) < timeDelayFollow) return;
    Vec3 p = stepHero.front() - detalPoint;
    float x = p.x;
    // After a crash the chaser heads for the lane the runner left.
    if (Modules::statusGame == StatusGame::over) x = myHero->GetOldPoint().x;
    pointNewEnemy = {x, p.y, transform().position().z};
    mesRunAniNow = aniHero.front();
    stepHero.erase(stepHero.begin());
    aniHero.erase(aniHero.begin());
}

void EnemyController::Update() {
    if (Frozen()) return;
    const StatusGame s = Modules::statusGame;
    // overGame lets the crash clip start once per run; a state not listed leaves it false, so the
    // check repeats next frame.
    if ((s == StatusGame::over || s == StatusGame::stop) && !overGame && Hero()) {
        switch (myHero->statusHero) {
            case StatusHero::fallC:
                CallAniNew(aniAttack, StatusHero::fallC, false, 1, 0, kNoCap);
                overGame = true;
                break;
            case StatusHero::fallB:
                CallAniNew(aniStan, StatusHero::fallB, false, 1, 0, kNoCap);
                overGame = true;
                break;
            case StatusHero::fallA:
                CallAniNew(aniStan, StatusHero::fallA, false, 1, 0, kNoCap);
                overGame = true;
                break;
            default:
                break;
        }
    }
    if (Modules::distanceEnemy != oldDistanceEnemy) {
        oldDistanceEnemy = Modules::distanceEnemy;
        MoveNearFarFollow();
    }
    // Must come before p is read: the write below puts p.z back, and an earlier reading would undo
    // the slide.
    RunMoveNearFarFollow();
    Vec3 p = transform().position();
    // At 60 frames a second t is about 0.33, a third of the gap per frame; from 0.05 s upwards it
    // is capped at 1, so the chaser never overshoots.
    float t = std::min(1.f, 20.f * Time::deltaTime);
    transform().SetPosition(
        {p.x + (pointNewEnemy.x - p.x) * t, p.y + (pointNewEnemy.y - p.y) * t, p.z});
    if (s == StatusGame::play && mesRunAniNow != mesRunAniOld) {
        PlayAnimation(mesRunAniNow);
        mesRunAniOld = mesRunAniNow;
    }
    ReturnRunBasic();
}

// Going near shows the meshes at the start of the slide, while going far hides them only when the
// slide has ended.
void EnemyController::MoveNearFarFollow() {
    speedMove = float(speedMoveNearFar) * Modules::speedGame;
    if (Modules::distanceEnemy == 2) {
        if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoFar, false);
        pointFinalMove = pointZFar;
        sightCheckMove = -1;
    } else if (Modules::distanceEnemy == 1) {
        if (playAudio) Modules::PlayAudioClipFree(Modules::audioPoNear, false);
        pointFinalMove = pointZNear;
        sightCheckMove = 1;
        ShowMesh();
    }
    mesMoveNearFar = true;
}

void EnemyController::RunMoveNearFarFollow() {
    if (!mesMoveNearFar) return;
    Vec3 p = transform().position();
    float step = speedMove * Time::deltaTime;
    float dz = pointFinalMove - p.z;
    // The last step lands exactly on the target: with 0.3 left and a step of 0.5, z becomes
    // pointFinalMove.
    float z = std::fabs(dz) <= step ? pointFinalMove : p.z + (dz > 0 ? step : -step);
    transform().SetPosition({p.x, p.y, z});
    // The sign makes one test serve both directions: going near from 3 to 5 gives 2 and carries
    // on, and at 5 gives 0 and ends.
    if ((pointFinalMove - z) * float(sightCheckMove) <= 0) {
        mesMoveNearFar = false;
        if (Modules::distanceEnemy == 2) HideMesh();
    }
}

// Picks up again when a one-shot clip such as the jump has finished. A fall is not repeated, and
// after a crash nothing replaces the last clip.
void EnemyController::ReturnRunBasic() {
    if (Modules::statusGame == StatusGame::over || !aniEnemy) return;
    if (aniEnemy->isPlaying() || mesRunAniNow == StatusHero::fall) return;
    PlayAnimation(mesRunAniNow);
}

void EnemyController::PlayAnimation(StatusHero kind) {
    switch (kind) {
        case StatusHero::run:
            CallAniNew(aniRun, kind, true, 1, Modules::moreSpeedAni, Modules::maxSpeedAni);
            break;
        case StatusHero::jump:
            CallAniNew(aniJump, kind, false, 1, 0, kNoCap);
            break;
        case StatusHero::fall:
            CallAniNew(aniFall, kind, false, 1, 0, kNoCap);
            break;
        default:
            break;
    }
}

// Restarts a clip from its beginning; an unknown name returns before Stop, so the current clip
// plays on. A base speed of 1 plus 0.4 with a cap of 1.2 plays at 1.2, while kNoCap skips the
// limit.
void EnemyController::CallAniNew(const std::string& clip, StatusHero kind, bool loop,
                                 float speedMore, float speedAdd, float maxSpeed) {
    if (!aniEnemy || clip.empty()) return;
    platform::AnimationState* st = aniEnemy->GetState(clip);
    if (!st) return;
    clipKind_ = kind;
    float speed = numEditSpeed * speedMore + speedAdd;
    if (maxSpeed != kNoCap && speed > maxSpeed) speed = maxSpeed;
    aniEnemy->Stop();
    st->speed = speed;
    st->time = 0;
    st->wrapMode = loop ? platform::WrapMode::Loop : platform::WrapMode::Once;
    aniEnemy->Play(clip);
}

// Returns how long the clip lasts at that speed, so 3 s at 1.5 gives 2, or 0 when nothing was
// started.
float EnemyController::CallAniMenu(const std::string& aniClip, float speedAni) {
    if (!aniEnemy || aniClip.empty() || speedAni == 0) return 0;
    platform::AnimationState* st = aniEnemy->GetState(aniClip);
    if (!st) return 0;
    aniEnemy->Stop();
    st->speed = speedAni;
    st->time = 0;
    aniEnemy->Play(aniClip);
    return st->length() / speedAni;
}

}  // namespace zarvel
