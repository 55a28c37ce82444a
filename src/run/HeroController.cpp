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

namespace {

// Maps the text keys used by TutorialStep to their translation lists. An unknown key gives null,
// and the caller then leaves the shown text as it is.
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

// Falls back to the first entry when the language index is beyond the list. A negative index turns
// into a huge size_t and takes the same fallback. The list must not be empty.
std::string Localised(const TextList& list) {
    const size_t i = size_t(Modules::indexLanguage);
    return i < list.size() ? list[i] : list.front();
}

}  // namespace

HeroController* HeroController::Main() {
    return Modules::mainCharacter.get() ? Modules::mainCharacter.get()->GetComponent<HeroController>()
                                  : nullptr;
}

void HeroController::Awake() {
    body_ = gameObject()->GetComponent<platform::Rigidbody>();
}

// Remembers the collider's untouched size and place. ResetDown restores the height from these
// values after a roll, and the flight effects derive the width from them, so they must be read
// before either has changed the collider.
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
    if (Modules::mainCharacter.get() == gameObject()) Modules::mainCharacter = nullptr;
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
    // The clip state goes first, since it can start the balloon climb or end a roll. The four
    // movers after it return at once unless their own start flag is set, so several can act in one
    // frame, such as a lane change during a jump.
    ReturnRunBasic();
    RunMoveHero();
    RunJumpHero();
    RunBackHero();
    RunFlyBalloon();

    // RemoveForceHero(true) puts the body to sleep at the start of a jump or a knock-back. Waking
    // it here keeps gravity and contacts working afterwards.
    if (body_ && body_->IsSleeping()) body_->WakeUp();
    if (Modules::statusGame != StatusGame::play) return;
    Vec3 p = transform().position();
    // Falling off the bonus road does not end the run. It only starts the way back to the normal
    // track.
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

// Runs after the updates, so that the slope probe sees where the track stands in this frame.
void HeroController::LateUpdate() {
    if (onlyShowMenu > 0 || Modules::statusGame == StatusGame::stop) return;
    FollowSlope();
}

// Changes x, keeps the height and puts z back to 0.
void HeroController::SetHeroX(float x) {
    Vec3 p = transform().position();
    transform().SetPosition({x, p.y, 0});
}

std::string HeroController::clipPlaying() const {
    return aniHero ? aniHero->currentClip() : std::string();
}

// Collects the movement state for a dump. Enums are written as names, so the output stays readable
// if their numbers change.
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

// ---- hoverboard, chaser, tutorial -----------------------------------------------------

void HeroController::UseSkis() {
    // Needs play on the normal track, at least one board in stock, no board in use and no flight.
    if (Modules::statusGame != StatusGame::play || Modules::useBonus || !CheckAniAllowSkis() ||
        Modules::totalSkis < 1)
        return;
    // In the tutorial the board works from step 4 on. Step 4 becomes 5 inside TutorialStep, which
    // may also end the tutorial, so InGuide is asked again before the step is compared.
    if (InGuide()) {
        if (Modules::stepGuide == 4) TutorialStep(Gesture::skis);
        if (InGuide() && Modules::stepGuide != 5) return;
    }
    StartSkis();
}

// Undoes one stumble when its time has passed. 2 is the farthest the chaser gets, so extra timers
// cannot push it beyond that.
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
            Modules::gameGuide = GameGuide::NO;
            Modules::SaveGameGuide();
            Invoke(&HeroController::RemoveGuide, 1.0);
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
    if (Modules::panelGameGuide.get()) Modules::panelGameGuide.get()->SetActive(false);
    if (auto* page = PageMainGame::Current()) page->ShowMissionsChallenge();
}

void HeroController::DestroyBalloon() {
    if (myHotAirBalloon) platform::GameObject::Destroy(myHotAirBalloon);
    // Cleared so that TakeBalloon does not destroy the same object again.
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
    powerUps.Clear();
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
    Invoke(&HeroController::UpdateFarEnemy, double(Modules::timeFarEnemy));
    InvokeRepeating(&HeroController::CheckCeintBlock, 0.5, 0.5);
}

// A value above 0 makes this a display figure: Update returns early and the body is removed. The
// methods that move the body test body_ for null for this reason.
void HeroController::SetupShowMenu(int indexValue) {
    onlyShowMenu = indexValue;
    if (indexValue > 0 && body_) {
        platform::GameObject::Destroy(body_);
        body_ = nullptr;
    }
}

}  // namespace zarvel
