// The runner's clips and running modes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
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
    HeroMode mode = HeroMode::normal;
    bool magnet = false;
    // The bonus road's clip is started by its lift, never looped from here.
    if (!HeroClipTable::RunMode(typeAniRun, mode, magnet) || mode == HeroMode::bonus) return;
    const HeroClipTable::Row* row = HeroClipTable::Find(mode, HeroAction::run, magnet);
    if (!row) return;
    CallAniNew(clipTable.One(*row), typeAniRun, true, 1, Modules::moreSpeedAni,
               Modules::maxSpeedAni);
}

// The lane change's clip of the running mode: one clip, or (SideClipList) a family of them.
const HeroClip& HeroController::SideClip(bool left, TypeAniRun& kind) const {
    static const HeroClip none;
    HeroMode mode = HeroMode::normal;
    bool magnet = false;
    const HeroClipTable::Row* row =
        HeroClipTable::RunMode(typeAniRun, mode, magnet)
            ? HeroClipTable::Find(mode, left ? HeroAction::left : HeroAction::right, magnet)
            : nullptr;
    if (!row || row->variants) {
        kind = TypeAniRun::none;
        return none;
    }
    kind = row->kind;
    return clipTable.One(*row);
}

const HeroClipList* HeroController::SideClipList(bool left, TypeAniRun& kind) const {
    HeroMode mode = HeroMode::normal;
    bool magnet = false;
    const HeroClipTable::Row* row =
        HeroClipTable::RunMode(typeAniRun, mode, magnet)
            ? HeroClipTable::Find(mode, left ? HeroAction::left : HeroAction::right, magnet)
            : nullptr;
    if (!row || !row->variants) return nullptr;
    kind = row->kind;
    return &clipTable.Many(*row);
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

namespace {
// Each running mode that has a form with the magnet on, and that form.
constexpr std::pair<TypeAniRun, TypeAniRun> kWithMagnet[] = {
    {TypeAniRun::runNormal, TypeAniRun::runMagnet},
    {TypeAniRun::runSkis, TypeAniRun::runSkisMagnet},
    {TypeAniRun::runRocket, TypeAniRun::runRocketMagnet},
    {TypeAniRun::runCable, TypeAniRun::runCableMagnet},
};
}  // namespace

void HeroController::SetAniAddMagnet() {
    for (const auto& [plain, magnet] : kWithMagnet)
        if (typeAniRun == plain) {
            typeAniRun = magnet;
            return;
        }
}

void HeroController::SetAniRemoveMagnet() {
    for (const auto& [plain, magnet] : kWithMagnet)
        if (typeAniRun == magnet) {
            typeAniRun = plain;
            return;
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

}  // namespace zarvel
