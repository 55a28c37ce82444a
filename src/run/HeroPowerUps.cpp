// The runner's power-ups and pickups, the bonus road and the balloon flight.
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

// ---- power-ups ------------------------------------------------------------------------

namespace {

SpriteRef IconItem(int i) {
    return i >= 0 && size_t(i) < Modules::listIconItem.size() ? Modules::listIconItem[size_t(i)]
                                                              : nullptr;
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

void HeroController::AudoHideChallenge() {
    if (auto* panelChallenge = Modules::panelChallenge.get()) panelChallenge->SetActive(false);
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
    if (Modules::parSpeedFly.get())
        if (auto* ps = Modules::parSpeedFly.get()->GetComponent<platform::ParticleSystem>()) ps->Play();
    if (myCollider) {
        Vec3 sc = myCollider->transform().localScale();
        myCollider->transform().SetLocalScale({originScaleX * 2, sc.y, sc.z});
    }
}

void HeroController::RemoveEffectItemFly() {
    Modules::speedAddMoreUse = 1.0f;
    if (Modules::parSpeedFly.get())
        if (auto* ps = Modules::parSpeedFly.get()->GetComponent<platform::ParticleSystem>()) ps->Stop();
    if (myCollider) {
        Vec3 sc = myCollider->transform().localScale();
        myCollider->transform().SetLocalScale({originScaleX, sc.y, sc.z});
    }
}

namespace {
// Gives a runner's object the look of the pickup of that kind.
void LookOfPickup(platform::GameObject* go, TypeItems kind, platform::Vec3 size, uint32_t color) {
    TrackObjectDesc look;
    look.kind = TrackKind::powerUp;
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

// Every pickup goes through its kind's row (PowerUp): what taking it does is the row's.
void HeroController::RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy) {
    const PowerUp& powerUp = PowerUp::Of(codeItem);
    if (powerUp.pickUp) (this->*powerUp.pickUp)(powerUp, pointXItems, useBuy);
}

void HeroController::TakeCoin(const PowerUp&, float, bool) {
    AddCoin();
}

// Goods picked up are saved at once, like every other balance: a game closed mid-run keeps
// them.
void HeroController::TakeStock(const PowerUp& powerUp, float, bool) {
    *powerUp.stock += 1;
    if (powerUp.stockCap) *powerUp.stock = std::min(*powerUp.stock, *powerUp.stockCap);
    if (powerUp.saveStock) powerUp.saveStock();
}

// A timed power-up worn by the runner: on with its models the first time; taken again, only
// its timer restarts.
void HeroController::TakeTimed(const PowerUp& powerUp, float, bool) {
    if (!FlagOf(powerUp)) {
        WearItems(powerUp);
        FlagOf(powerUp) = true;
        if (powerUp.onStart) (this->*powerUp.onStart)();
    }
    PanelShowUseItem::SetPanelShowItem(powerUp.kind, IconItem(powerUp.iconIndex));
}

bool& HeroController::FlagOf(const PowerUp& powerUp) {
    return powerUp.active ? *powerUp.active : powerUps.Flag(powerUp.kind);
}

void HeroController::EndPowerUp(const PowerUp& powerUp, bool setAni) {
    if (powerUp.end) {
        (this->*powerUp.end)(setAni);
        return;
    }
    FlagOf(powerUp) = false;
    for (const PowerUp::Worn& w : powerUp.worn)
        if (w.name) RemoveItem(w.name);
}

void HeroController::WearItems(const PowerUp& powerUp) {
    for (const PowerUp::Worn& w : powerUp.worn)
        if (w.name && w.model) AttachItem(w.model(), w.name, w.typeMagnet);
}

void HeroController::AddXPointBonus() {
    Modules::numberXpoint = Modules::xPointPlayer;
    Modules::xPointPlayer += Modules::numberXpoint;
    EffectAddPoint::Show(Modules::numberXpoint, {16, -60, 0}, Modules::containEffectAddPoint.get(), 0.3f);
    Invoke(&HeroController::UpdateXPoint, 0.3);
}

// The jetpack or the hoverbike: up to flight height in the pickup's lane, ending the other
// flights; picked up again, only its timer restarts.
void HeroController::TakeFlight(const PowerUp& powerUp, float x, bool) {
    const SpriteRef icon = IconItem(powerUp.iconIndex);
    if (FlagOf(powerUp)) {
        PanelShowUseItem::SetPanelShowItem(powerUp.kind, icon);
        return;
    }
    SetLaneFollowItem(x);
    Modules::distanceEnemy = 2;
    for (const PowerUp& other : PowerUp::All())
        if (other.flight && &other != &powerUp) PanelShowUseItem::RemoveProgress(other.kind);
    HideSkisModel();
    for (const PowerUp& other : PowerUp::All()) {
        if (!other.flight || &other == &powerUp) continue;
        FlagOf(other) = false;
        for (const PowerUp::Worn& w : other.worn)
            if (w.name) RemoveItem(w.name);
    }
    WearItems(powerUp);
    FlagOf(powerUp) = true;
    PanelShowUseItem::SetPanelShowItem(powerUp.kind, icon);
    CreateEffectItemFly(powerUp.flightEffect);
    if (powerUp.onStart) (this->*powerUp.onStart)();
    JumpHero();
}

// The trampoline: one high jump in the pickup's lane; it ends a flight under way.
void HeroController::TakeJumper(const PowerUp& powerUp, float x, bool) {
    SetLaneFollowItem(x);
    Modules::distanceEnemy = 2;
    for (const PowerUp& other : PowerUp::All())
        if (other.flight && &other != &powerUp) PanelShowUseItem::RemoveProgress(other.kind);
    HideSkisModel();
    for (const PowerUp& other : PowerUp::All())
        if (other.flight && &other != &powerUp && FlagOf(other)) EndPowerUp(other, false);
    FlagOf(powerUp) = true;
    CreateEffectItemFly(powerUp.flightEffect);
    if (powerUp.onStart) (this->*powerUp.onStart)();
    ResetDown(false, false);
    JumpHero();
}

// From a booster button: the multiplier + 1; from the track: one booster for the stock.
void HeroController::TakeScoreBooster(const PowerUp& powerUp, float x, bool useBuy) {
    if (!useBuy) {
        TakeStock(powerUp, x, useBuy);
        return;
    }
    Modules::xPointPlayer += 1;
    EffectAddPoint::Show(1, {16, -60, 0}, Modules::containEffectAddPoint.get(), 0.3f);
    Invoke(&HeroController::UpdateXPoint, 0.3);
}

void HeroController::TakeBalloonFlight(const PowerUp&, float x, bool) {
    SetLaneFollowItem(x);
    RemoveEffectItemFly();
    mesStartMove = mesStartJump = mesStartBack = false;
    doneMoveLeftRight = doneJumpHero = doneBackHero = true;
    Modules::distanceEnemy = 2;
    Modules::statusGame = StatusGame::flyScene;
    for (const PowerUp& s : PowerUp::All())
        if (s.flight) PanelShowUseItem::RemoveProgress(s.kind);
    HideSkisModel();
    for (const PowerUp& s : PowerUp::All()) {
        if (!s.flight) continue;
        FlagOf(s) = false;
        for (const PowerUp::Worn& w : s.worn)
            if (w.name) RemoveItem(w.name);
    }
    SetAniAfterFall();
    CallAniNew(aniMoveUp, TypeAniRun::balloonUp, false, 1, 0, kNoCap);
    if (!aniHero || !aniHero->GetState(aniMoveUp)) FlyBalloon();  // no rising clip
    if (auto* cam = CameraController::Current()) cam->UpdateDeltaPoint({0, 3, 0});
    if (auto* high = HighItemsController::Current()) high->ResetAllItems();
}

void HeroController::TakeMissionItem(const PowerUp& powerUp, float, bool) {
    using T = TypeItems;
    const TypeItems codeItem = powerUp.kind;
    // A completed mission or word pays at once; boosters won show their buttons.
    const bool done = codeItem == T::missions ? Modules::EatItemMissions()
                                              : Modules::EatItemChallenge(indexChallenge);
    const int kind =
        codeItem == T::missions ? Modules::indexBonusMissions : Modules::indexBonusChallenge;
    if (done && (kind == 3 || kind == 4)) ButtonItemBuy::ReCreateButtonItemBuys();
    // A letter shows the challenge panel for a moment.
    if (codeItem == T::challenge && !done && Modules::panelChallenge.get())
        Invoke(&HeroController::AudoHideChallenge, 2.0);
}

// The bonus road: every other power-up ends, and the lift starts.
void HeroController::TakeRoadBonus(const PowerUp& powerUp, float x, bool) {
    SetLaneFollowItem(x);
    Modules::distanceEnemy = 2;
    FlagOf(powerUp) = true;
    Modules::SetAllowHoverbike(false);
    Modules::statusGame = StatusGame::bonusEffect;
    Modules::runAffterDownBonus = false;
    for (const PowerUp& s : PowerUp::All())
        if (s.endsOnBonusRoad) PanelShowUseItem::RemoveProgress(s.kind);
    for (const PowerUp& s : PowerUp::All())
        if (s.endsOnBonusRoad && FlagOf(s)) EndPowerUp(s, false);
    SetAniAddBonus();
    JumpHero();
}

void HeroController::TakeBonusBox(const PowerUp&, float, bool) {
    if (!Modules::useBonus) return;
    PlaySound(Modules::audioEatBonusBox);
    // One of four rewards, equally likely, paid like a mission's: the caps, the banner and the
    // booster buttons' rebuild apply.
    {
        static constexpr int kAmounts[] = {0, 15, 15, 10, 7};
        const int kind = platform::Random::Range(1, 5);
        Modules::BonusMissionsChallenge(kind, "", kAmounts[kind], Vec3{0, 0, 0});
    }
    SetDownBonusRoad(2);
}
void HeroController::StartSkis() {
    PlaySound(Modules::audioUpSkis);
    PanelShowUseItem::SetPanelShowItem(TypeItems::hoverboard,
                                       IconItem(PowerUp::Of(TypeItems::hoverboard).iconIndex));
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

void HeroController::EndPowerItem(bool) {
    RemovePowerItem();
}

void HeroController::EndXPointItem(bool) {
    RemoveXPointItem();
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
    for (const PowerUp& s : PowerUp::All())
        for (const PowerUp::Worn& w : s.worn)
            if (w.name) RemoveItem(w.name);
    RemoveItem("Parasol");  // worn by no power-up today; taken off all the same
    powerUps.Clear();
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
    if (Modules::panelBGEffectBonus.get()) {
        Modules::panelBGEffectBonus.get()->SetActive(true);
        TriggerOn(Modules::panelBGEffectBonus.get(), "TriOpen");
    }
    Invoke(&HeroController::CheckEffectBonusDone, 0.1);
}

void HeroController::CheckEffectBonusDone() {
    platform::GameObject* cover = Modules::panelBGEffectBonus.get();
    auto* a = cover ? cover->GetComponent<platform::Animator>() : nullptr;
    if (a && !a->IsInState("BGEffectBonusRoadShow")) {
        Invoke(&HeroController::CheckEffectBonusDone, 0.1);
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
        Invoke(&HeroController::UpdateFarEnemy, double(Modules::timeFarEnemy));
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
                Invoke(&HeroController::SetBackObjectFollow, 2.0);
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
