// The runner's contacts: side hits, frontal crashes, stumbles and what follows them.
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
                    Invoke(&HeroController::DestroyBalloon, 3.0);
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
        if (const auto* row = HeroClipTable::Find(
                HeroMode::skis, left ? HeroAction::wallLeft : HeroAction::wallRight,
                Modules::useMagnet))
            CallAniNew(clipTable.One(*row), row->kind, false, 1, 0, kNoCap);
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
        Invoke(&HeroController::UpdateFarEnemy, double(Modules::timeFarEnemy));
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
    if (Modules::panelChallenge.get()) Modules::panelChallenge.get()->SetActive(false);
    Modules::statusGame = StatusGame::over;
    Invoke(&HeroController::ShowBoxSaveMe, delay);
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
        Modules::mainCharacter.get() ? Modules::mainCharacter.get()->transform().position() : Vec3(0);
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
    if (Modules::statusGame != StatusGame::over || !Modules::mesSaveMeBox.get()) {
        if (Modules::statusGame == StatusGame::over) Modules::HandleGameOver();
        return;
    }
    Modules::mesSaveMeBox.get()->SetActive(true);
    if (auto* anim = Modules::mesSaveMeBox.get()->GetComponent<platform::Animator>())
        anim->SetTrigger("TriOpen");
    if (auto* mes = Modules::mesSaveMeBox.get()->GetComponent<MessageSaveMe>()) mes->StartShowMessage();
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
    if (!Modules::containMainGame.get()) return nullptr;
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
