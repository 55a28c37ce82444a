#include <cmath>
#include <nlohmann/json.hpp>

#include "lang/AllLanguages.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/BarrierInformation.h"
#include "run/SkisController.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using platform::Vec3;

// A swipe made during a lane change is stored in addMoreMove, as 1 for left, and is looked at when
// the change ends. Lanes lie 5 apart, so lane -1 is x -5.
TEST_F(RunnerTest, TwoQuickSwipesLeftEndInLaneMinusOneWithTheSecondQueued) {
    HeroController* hero = SpawnRunner();
    hero->MoveLeft(true);
    EXPECT_EQ(hero->numberLaneNew, -1);
    EXPECT_EQ(hero->addMoreMove, 0);
    Frames(1);
    hero->MoveLeft(true);  // the first lane change is still running
    EXPECT_EQ(hero->addMoreMove, 1);
    EXPECT_EQ(hero->numberLaneNew, -1);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    // The extra frames give a wrongly kept swipe time to move the runner on before the lane is
    // checked.
    Frames(5);
    EXPECT_EQ(hero->numberLaneOld, -1);
    EXPECT_EQ(hero->numberLaneNew, -1);
    EXPECT_EQ(hero->addMoreMove, 0);  // outward at the edge: dropped from the queue
    EXPECT_NEAR(hero->transform().position().x, -5.f, 1e-4f);
    EXPECT_FLOAT_EQ(hero->transform().position().z, 0.f);
}

TEST_F(RunnerTest, LaneChangeStartsInTheFrameOfTheGesture) {
    HeroController* hero = SpawnRunner();
    hero->MoveRight(true);
    // A single frame must already move the runner by more than 0.1, so any wait between gesture
    // and motion fails here.
    Frames(1);
    EXPECT_GT(hero->transform().position().x, 0.1f);
    EXPECT_TRUE(hero->mesStartMove);
}

TEST_F(RunnerTest, MovesOnlyWhilePlaying) {
    HeroController* hero = SpawnRunner();
    Modules::statusGame = StatusGame::start;
    hero->MoveLeft(true);
    hero->MoveUp(true);
    hero->MoveDown(true);
    EXPECT_TRUE(hero->doneMoveLeftRight);
    EXPECT_TRUE(hero->doneJumpHero);
    EXPECT_FALSE(hero->isDown);
    // The gestures must not be queued either, or they would fire once play begins.
    EXPECT_EQ(hero->addMoreMove, 0);
}

struct EdgeCase {
    const char* name;
    const char* guide;
    bool bonusRoad;
    bool jetpack;
    // A lane number, not a position: -2 means the swipe is carried out and ends at x -10, -1 means
    // it is refused and the runner stays at x -5.
    int expectedTarget;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

// RunnerTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class EdgeLane : public RunnerTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeLane, OutwardSwipeAtTheLeftLane) {
    const EdgeCase& c = GetParam();
    Modules::gameGuide = c.guide;
    HeroController* hero = SpawnRunner();
    hero->MoveLeft(true);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    ASSERT_EQ(hero->numberLaneOld, -1);
    // Set only after lane -1 is reached, so that the first swipe runs under ordinary conditions
    // and just the outward one meets the bonus road or the jetpack.
    Modules::useBonus = c.bonusRoad;
    Modules::useRocket = c.jetpack;
    hero->MoveLeft(true);
    EXPECT_EQ(hero->numberLaneNew, c.expectedTarget);
    EXPECT_EQ(hero->mesStartMove, c.expectedTarget == -2);
    // The decision was taken in MoveLeft, so both flags are cleared before the frames run and
    // cannot affect the rest of the move.
    Modules::useBonus = Modules::useRocket = false;
    Frames(40);
    EXPECT_NEAR(hero->transform().position().x, c.expectedTarget * 5.f, 1e-4f);
    // Lane -2 ends exactly at the world's edge, which is still inside.
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeLane,
                         ::testing::Values(EdgeCase{"Free", "NO", false, false, -2},
                                           EdgeCase{"Tutorial", "YES", false, false, -1},
                                           EdgeCase{"BonusRoad", "NO", true, false, -1},
                                           EdgeCase{"Jetpack", "NO", false, true, -1}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RunnerTest, TutorialAdvancesOnTheRightGestureOnly) {
    Modules::gameGuide = "YES";
    auto* panel = platform::GameObject::Create("PanelGameGuide");
    // Only the panel is handed to Modules; the arrow and the text are its named children, so names
    // and parent are part of the setup.
    auto* arrow = platform::GameObject::Create("ArrowGuide", &panel->transform());
    auto* text = platform::GameObject::Create("TextGuide", &panel->transform())
                     ->AddComponent<platform::Text>();
    Modules::panelGameGuide = panel;
    // Picks the entry of each text array, which is why the texts below are compared with index 2.
    Modules::indexLanguage = 2;
    HeroController* hero = SpawnRunner();
    hero->MoveRight(true);  // wrong gesture: moves, the guide stays
    EXPECT_EQ(Modules::stepGuide, 0);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    hero->MoveLeft(true);
    EXPECT_EQ(Modules::stepGuide, 1);
    EXPECT_EQ(text->text, AllLanguages::playSwipeRight[2]);
    // The remainder folds equal angles together: both 180 and -180 give 0 here, since -180 - 180
    // is -360, a full turn.
    EXPECT_NEAR(std::remainder(arrow->transform().localEulerAngles().z - 180.f, 360.f), 0.f, 0.01f);
    // Without this wait the next swipe would arrive during the lane change and be queued instead
    // of carried out.
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    hero->MoveRight(true);
    EXPECT_EQ(Modules::stepGuide, 2);
    EXPECT_EQ(text->text, AllLanguages::playSwipeUp[2]);
}

TEST_F(RunnerTest, JumpRisesHoversAndLandsOnceOnTheFloor) {
    HeroController* hero = SpawnRunner();
    const float y0 = hero->transform().position().y;
    hero->MoveUp(true);
    EXPECT_EQ(hero->statusHero, StatusHero::jump);
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::jumpNormal);
    Frames(1);
    EXPECT_GT(hero->transform().position().y, y0 + 0.05f);  // rises at once

    // Starts at the standing height, so the final check measures the rise of the jump itself.
    float top = y0;
    int hoverFrames = 0, landings = 0, runAgain = 0;
    bool wasFalling = false;
    StatusHero last = hero->statusHero;
    // The loop runs well past the landing so that a second landing or a second switch to running
    // would be counted as well.
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        float y = hero->transform().position().y;
        top = std::max(top, y);
        // Counts frames only while the jump is active and the runner is at its peak. At 60 frames
        // a second, 0.2 s is 12 frames, so 11 to 13 pass the check below.
        if (hero->mesStartJump && std::fabs(y - hero->maxHeightJump) < 1e-4f) ++hoverFrames;
        // A landing is the change of checkFalling from true to false between two frames. Counting
        // changes rather than states shows up a flag that flickers at touchdown.
        if (wasFalling && !hero->checkFalling) ++landings;
        wasFalling = hero->checkFalling;
        if (last != StatusHero::run && hero->statusHero == StatusHero::run) ++runAgain;
        last = hero->statusHero;
    }
    EXPECT_NEAR(top, y0 + hero->jumpNormalHeight, 0.01f);
    // 0.2 s at the top, give or take the frame that reaches it.
    EXPECT_NEAR(hoverFrames * kFrame, 0.2, 1.5 * kFrame);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(runAgain, 1);
    EXPECT_EQ(hero->statusHero, StatusHero::run);
    EXPECT_TRUE(hero->doneJumpHero);
    EXPECT_TRUE(TypeAniRunIn(hero->mesAniRunNow, 2, 10));
    EXPECT_NEAR(hero->transform().position().y, y0, 0.05f);
}

TEST_F(RunnerTest, SwipeUpDuringAJumpIsQueuedAndReplayedAtTheLanding) {
    HeroController* hero = SpawnRunner();
    hero->MoveUp(true);
    Frames(5);
    hero->MoveUp(true);
    EXPECT_EQ(hero->addMoreMove, 3);
    // The fall has to be awaited first: checkFalling is still false during the rise, so waiting
    // for its end alone would return at once.
    ASSERT_LT(FramesUntil([&] { return hero->checkFalling; }), 600);
    ASSERT_LT(FramesUntil([&] { return !hero->checkFalling; }), 600);
    // The landing replayed the queued jump at once.
    EXPECT_TRUE(hero->mesStartJump);
    EXPECT_FALSE(hero->doneJumpHero);
    EXPECT_EQ(hero->statusHero, StatusHero::jump);
    EXPECT_EQ(hero->addMoreMove, 0);
}

TEST_F(RunnerTest, RollHalvesTheColliderUntilItsClipEnds) {
    HeroController* hero = SpawnRunner();
    // The ray comes straight down from y 10 and sees only the runner's layer, so the height it
    // hits is the top of the collider as physics has it, not just as the transform says.
    auto topOfRunner = [&] {
        platform::RaycastHit hit;
        EXPECT_TRUE(platform::Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20,
                                               platform::Layers::GetMask({"MCG-Hero"})));
        return hit.point.y;
    };
    const float standing = topOfRunner();
    auto& col = hero->myCollider->transform();
    const float scaleY = col.localScale().y, pointY = col.localPosition().y;
    hero->MoveDown(true);
    EXPECT_TRUE(hero->isDown);
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::downNormal);
    EXPECT_FLOAT_EQ(col.localScale().y, scaleY * 0.5f);
    // Scale and centre height are halved together to keep the bottom in place: a collider 2 high
    // centred at 1 becomes 1 high centred at 0.5, and both stand on 0.
    EXPECT_FLOAT_EQ(col.localPosition().y, pointY * 0.5f);
    Frames(3);
    EXPECT_NEAR(topOfRunner(), standing * 0.5f, 0.1f);

    // Read while the roll is still playing, because the runner goes back to a running clip when it
    // ends.
    const std::string clip = hero->clipPlaying();
    int frames = FramesUntil([&] { return !hero->isDown; });
    // Still rolling on every frame before the clip ended.
    auto* st = hero->aniHero->GetState(clip);
    ASSERT_NE(st, nullptr);
    // Playing time is clip length divided by speed: a 1 s clip at speed 2 lasts 0.5 s.
    EXPECT_NEAR(frames * kFrame, st->length() / st->speed, 2 * kFrame);
    EXPECT_FLOAT_EQ(col.localScale().y, scaleY);
    EXPECT_FLOAT_EQ(col.localPosition().y, pointY);
    Frames(3);
    EXPECT_NEAR(topOfRunner(), standing, 0.1f);
    EXPECT_TRUE(TypeAniRunIn(hero->mesAniRunNow, 2, 10));
}

TEST_F(RunnerTest, RollInTheAirEndsTheRiseAndSlamsDown) {
    HeroController* hero = SpawnRunner();
    hero->MoveUp(true);
    Frames(12);
    // Makes sure the jump is still active after 12 frames; otherwise the roll would not be tested
    // in the air.
    ASSERT_TRUE(hero->mesStartJump);
    hero->MoveDown(true);
    EXPECT_FALSE(hero->mesStartJump);
    EXPECT_TRUE(hero->doneJumpHero);
    // The roll gives a strong downward speed of its own, so the runner dives instead of dropping
    // from rest.
    EXPECT_LT(hero->body()->velocity().y, -20.f);
}

TEST_F(RunnerTest, FallsOffTheEndOfTheFloorAndLandsBelow) {
    HeroController* hero = SpawnRunner();
    // Centred at -8.5 and 1 thick, so its top is at -8, the height expected after the fall.
    Floor("Below", {0, -8.5f, 0}, {30, 1, 400});
    Frames(2);
    // The floor streams away from under the runner.
    floor->transform().SetPosition({0, -0.5f, -400});
    int fell = FramesUntil([&] { return hero->checkFalling; }, 60);
    ASSERT_LT(fell, 60);
    EXPECT_EQ(hero->statusHero, StatusHero::fall);
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::fallNormal);
    FramesUntil([&] { return !hero->checkFalling; });
    EXPECT_EQ(hero->statusHero, StatusHero::run);
    // The landing is heard on the step the feet touch; the drawn pose, smoothed between
    // steps, is there a step later.
    Frames(3);
    EXPECT_NEAR(hero->transform().position().y, -8.f, 0.1f);
}

TEST_F(RunnerTest, LeavingTheWorldEndsTheRun) {
    HeroController* hero = SpawnRunner();
    Modules::coinPlayer = 3;
    Modules::totalCoin = 10;
    // The outermost lane is at x 10 and still inside the world, so 10.5 is just beyond it.
    hero->transform().SetPosition({10.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(Modules::totalCoin, 13) << "the game over banks the run's coins once";
    // Further frames in the over state must not bank again; a second time would give 16.
    Frames(5);
    EXPECT_EQ(Modules::totalCoin, 13);
}

TEST_F(RunnerTest, GroundProbeSkipsWhatIsNotGround) {
    HeroController* hero = SpawnRunner();
    // A barrier's roof above the middle lane is not ground unless it never goes away.
    auto* roof = Floor("Roof", {0, 0.8f, 0}, {4, 0.2f, 4});
    roof->SetLayer(kBarrier);
    auto* info = roof->AddComponent<BarrierInformation>();
    hero->transform().SetPosition({5, 0, 0});
    hero->pointCheckRay->transform().SetLocalPosition({0, 3, 0});
    Frames(2);
    EXPECT_NEAR(hero->GetGroundNear(), 0.f, 1e-4f);
    info->neverDestroy = true;
    EXPECT_NEAR(hero->GetGroundNear(), 0.9f, 1e-4f);
}

TEST_F(RunnerTest, CeilingProbeLocksTheHoverbikeUnderARoof) {
    HeroController* hero = SpawnRunner();
    EXPECT_TRUE(Modules::allowUseHoverbike);
    auto* roof = Floor("TunnelRoof", {0, 8, 0}, {30, 1, 30});
    Frames(40);  // the probe runs every 0.5 s
    EXPECT_FALSE(Modules::allowUseHoverbike);
    roof->SetLayer(platform::Layers::kDefault);  // scenery: leaves the flag alone
    Frames(40);
    // The flag keeps the false left by the tunnel roof. An object on the default layer neither
    // locks nor unlocks, unlike open sky, which sets it back to true.
    EXPECT_FALSE(Modules::allowUseHoverbike);
    roof->SetActive(false);
    Frames(40);
    EXPECT_TRUE(Modules::allowUseHoverbike);
    (void)hero;
}

TEST_F(RunnerTest, ChaserDistanceRisesAfterTimeFarEnemy) {
    SpawnRunner();
    EXPECT_EQ(Modules::distanceEnemy, 1);
    // Stops 20 frames short of the time limit; the 30 that follow end 10 frames after it, so the
    // change is pinned to a window of half a second.
    Frames(int(Modules::timeFarEnemy * 60) - 20);
    EXPECT_EQ(Modules::distanceEnemy, 1);
    Frames(30);
    EXPECT_EQ(Modules::distanceEnemy, 2);
}

struct ClipCase {
    const char* name;
    const char* clip;
    // A maxSpeed of -1 means no cap. The rows fit a base speed of 3 times speedMore plus speedAdd:
    // 3 * 2 + 0.5 = 6.5 uncapped, 3 * 1 + 0.2 = 3.2 cut to 1.75, and 3 * 0.5 = 1.5 below the cap.
    float speedMore, speedAdd, maxSpeed;
    float expectedSpeed;  // < 0: the clip is missing and nothing changes
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class ClipSpeed : public RunnerTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipSpeed, CallAniNew) {
    const ClipCase& c = GetParam();
    HeroController* hero = SpawnRunner();
    // Kept to prove that a missing or empty clip name leaves both the animation id and the playing
    // clip as they were.
    const TypeAniRun before = hero->mesAniRunNow;
    const std::string playing = hero->clipPlaying();
    // The same id is passed for every clip, so seeing it afterwards shows that the call took
    // effect, whichever clip was asked for.
    hero->CallAniNew(std::string(c.clip), TypeAniRun::seeSideLeft, false, c.speedMore, c.speedAdd,
                     c.maxSpeed);
    if (c.expectedSpeed < 0) {
        EXPECT_EQ(hero->mesAniRunNow, before);
        EXPECT_EQ(hero->clipPlaying(), playing);
        return;
    }
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::seeSideLeft);
    EXPECT_EQ(hero->clipPlaying(), c.clip);
    EXPECT_FLOAT_EQ(hero->aniHero->GetState(c.clip)->speed, c.expectedSpeed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipSpeed,
    ::testing::Values(ClipCase{"NoCap", "aniSideLeft", 2.0f, 0.5f, -1, 6.5f},
                      ClipCase{"Capped", "aniRunNormal", 1.0f, 0.2f, 1.75f, 1.75f},
                      ClipCase{"UnderCap", "aniRunNormal", 0.5f, 0.0f, 1.75f, 1.5f},
                      ClipCase{"Missing", "noSuchClip", 1, 0, -1, -1},
                      ClipCase{"Empty", "", 1, 0, -1, -1}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RunnerTest, DisplayCopyIgnoresRestartAndNeverMoves) {
    auto* go = platform::Instantiate(catalogue.Find("003")->prefab, nullptr, {3, 0.05f, 2});
    auto* hero = go->GetComponent<HeroController>();
    hero->SetupShowMenu(2);
    // Play is switched on although this is a menu copy, to show that it stays still even in the
    // state where a runner would move.
    Modules::statusGame = StatusGame::play;
    Frames(2);
    EXPECT_EQ(go->GetComponent<platform::Rigidbody>(), nullptr);
    hero->ReStart();
    hero->MoveLeft(true);
    Frames(30);
    // Compared without tolerance: neither gravity nor the swipe may shift the copy at all.
    EXPECT_EQ(go->transform().position(), Vec3(3, 0.05f, 2));
    // The return value is the playing time at the given speed, so doubling the speed halves it; a
    // missing clip gives 0.
    float len = hero->CallAniMenu(hero->aniIdleMenu, 2.0f, true);
    EXPECT_FLOAT_EQ(len, hero->aniHero->GetState(hero->aniIdleMenu)->length() / 2.0f);
    EXPECT_EQ(hero->CallAniMenu("noSuchClip", 1.0f, true), 0.f);
}

TEST_F(RunnerTest, EveryCharacterHasItsClipFamilies) {
    ASSERT_EQ(catalogue.characters().size(), 7u);
    for (const auto& ch : catalogue.characters()) {
        auto* go = platform::Instantiate(ch.prefab);
        auto* hero = go->GetComponent<HeroController>();
        ASSERT_NE(hero, nullptr) << ch.id;
        EXPECT_EQ(hero->idHero, ch.id);
        // No frame has run yet, so these checks see the clips as the prefab supplies them.
        for (const HeroClip* c : {&hero->aniRunNormal, &hero->aniLeftNormal, &hero->aniFallNormal,
                                  &hero->aniIdleMenu, &hero->aniOhNoMenu, &hero->aniDieCatch})
            EXPECT_TRUE(hero->aniHero->HasClip(*c)) << ch.id << " " << *c;
        EXPECT_EQ(hero->aniJumpNormal.size(), 2u) << ch.id;
        EXPECT_FALSE(hero->aniDownNormal.empty()) << ch.id;
        EXPECT_NE(hero->myCollider, nullptr);
        EXPECT_EQ(go->layer(), kHero);
    }
}

}  // namespace
}  // namespace zarvel::test

namespace zarvel::test {
namespace {

struct GuideEnd {
    const char* name;
    int headStarts;
    const char* gameGuideAfter;
    // A key, not the shown text: playBeginMove selects that array and anything else selects
    // playUseHoverbike.
    const char* text;
};

void PrintTo(const GuideEnd& c, std::ostream* os) {
    *os << c.name;
}

class TutorialEnd : public RunnerTest, public ::testing::WithParamInterface<GuideEnd> {};

TEST_P(TutorialEnd, DoubleTapAtStepFour) {
    const GuideEnd& c = GetParam();
    Modules::gameGuide = "YES";
    Modules::totalHeadStart = c.headStarts;
    auto* panel = platform::GameObject::Create("PanelGameGuide");
    auto* text = platform::GameObject::Create("TextGuide", &panel->transform())
                     ->AddComponent<platform::Text>();
    auto* icon = platform::GameObject::Create("IconItemBuy", &panel->transform());
    auto* iconImage = icon->AddComponent<platform::Image>();
    Modules::panelGameGuide = panel;
    // Has to come after the panel is registered and before the double tap, so that a visible icon
    // later can only be the work of the tutorial's end.
    Modules::ResetGame();  // the run start hides the icon's picture
    ASSERT_FALSE(iconImage->enabled());
    Modules::totalSkis = 3;
    HeroController* hero = SpawnRunner();
    // At step 3 the call must be refused; the count of 2 left out of 3 at the end confirms that
    // only the second call spent a board.
    Modules::stepGuide = 3;
    hero->UseSkis();  // too early in the tutorial
    EXPECT_FALSE(Modules::useSkis);
    Modules::stepGuide = 4;
    hero->UseSkis();
    EXPECT_EQ(Modules::stepGuide, 5);
    EXPECT_EQ(text->text, c.text == std::string("playBeginMove")
                              ? AllLanguages::playBeginMove[0]
                              : AllLanguages::playUseHoverbike[0]);
    // With head starts left the tutorial stays on to explain them; with none it switches itself
    // off.
    EXPECT_EQ(Modules::gameGuide, c.gameGuideAfter);
    EXPECT_TRUE(Modules::useSkis) << "the board is used at step 5";
    EXPECT_EQ(Modules::totalSkis, 2);
    EXPECT_EQ(iconImage->enabled(), c.headStarts > 0) << "the head-start icon shows";
    Frames(70);
    EXPECT_EQ(panel->activeSelf(), c.headStarts > 0);  // hidden 1 s after the end
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialEnd,
                         ::testing::Values(GuideEnd{"NoHeadStart", 0, "NO", "playBeginMove"},
                                           GuideEnd{"WithHeadStart", 2, "YES", "playUseHoverbike"}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RunnerTest, TemplatesLeadBackToTheirPrefabs) {
    auto templates = catalogue.MakeTemplates(nullptr);
    ASSERT_EQ(templates.size(), 7u);
    for (size_t i = 0; i < templates.size(); ++i) {
        EXPECT_FALSE(templates[i]->activeInHierarchy());
        EXPECT_EQ(templates[i]->GetComponent<HeroController>()->idHero,
                  catalogue.characters()[i].id);
        // Compares addresses: the lookup must lead to the catalogue's own prefab, not to an equal
        // copy.
        EXPECT_EQ(catalogue.PrefabOf(templates[i]), &catalogue.characters()[i].prefab);
    }
    EXPECT_EQ(catalogue.PrefabOf(floor), nullptr);
    // The next boot's templates replace them.
    auto next = catalogue.MakeTemplates(nullptr);
    ASSERT_EQ(next.size(), 7u);
    for (size_t i = 0; i < next.size(); ++i) {
        // The old templates serve only as lookup keys here and are not read. They must be
        // forgotten once a new set is made.
        EXPECT_EQ(catalogue.PrefabOf(templates[i]), nullptr);
        EXPECT_EQ(catalogue.PrefabOf(next[i]), &catalogue.characters()[i].prefab);
    }
}

TEST_F(RunnerTest, StateDumpNamesTheEnums) {
    HeroController* hero = SpawnRunner();
    hero->MoveUp(true);
    nlohmann::json j = hero->DumpState();
    EXPECT_EQ(j["statusHero"], "jump");
    EXPECT_EQ(j["mesAniRunNow"], "jumpNormal");
    // typeAniRun keeps the running style while mesAniRunNow follows the jump, so the dump has to
    // report the two separately.
    EXPECT_EQ(j["typeAniRun"], "runNormal");
    EXPECT_EQ(j["position"].size(), 3u);
    EXPECT_EQ(j["doneJumpHero"], false);
}

TEST_F(RunnerTest, LandsOnTheTopOfABarrier) {
    HeroController* hero = SpawnRunner();
    // Reaches from x 3 to 7 and from y 0 to 2, filling the right lane. The runner has to gain
    // height for 10 frames before moving across, or it would meet the box's side.
    auto* box = Floor("LowBarrier", {5, 1.0f, 0}, {4, 2, 6});
    box->SetLayer(kBarrier);
    box->AddComponent<BarrierInformation>()->typeFalling = TypeFalling::front;
    hero->MoveUp(true);
    Frames(10);
    hero->MoveRight(true);  // over the barrier in the right lane
    ASSERT_LT(FramesUntil([&] { return hero->checkFalling; }), 600);
    ASSERT_LT(FramesUntil([&] { return !hero->checkFalling; }), 600);
    EXPECT_EQ(hero->typeCollider, TypeCollider::bottom);
    // The recorded address must be that of the box; the floor's would mean that the landing was
    // credited to the wrong object.
    EXPECT_EQ(hero->checkEnterExitCol,
              static_cast<long long>(reinterpret_cast<std::intptr_t>(box)));
    EXPECT_EQ(hero->statusHero, StatusHero::run);
    Frames(20);
    EXPECT_NEAR(hero->transform().position().y, 2.f, 0.1f);
}

}  // namespace
}  // namespace zarvel::test

namespace zarvel::test {
namespace {

TEST_F(RunnerTest, HeldOnTheTrackLineOnlyDuringTheRun) {
    HeroController* hero = SpawnRunner();
    Modules::statusGame = StatusGame::start;  // the intro walks the runner in
    hero->transform().SetPosition({0, 0, -4});
    Frames(1);
    // Outside play the z position is left alone; the first frame of play then brings the runner
    // from -4 back to 0.
    EXPECT_FLOAT_EQ(hero->transform().position().z, -4.f);
    Modules::statusGame = StatusGame::play;
    Frames(1);
    EXPECT_FLOAT_EQ(hero->transform().position().z, 0.f);
}

}  // namespace
}  // namespace zarvel::test

namespace zarvel::test {
namespace {

// The catalogue's boards come in catalogue order, each template carrying its own code, and
// the board the player uses is the one a new runner copy is given.
TEST_F(RunnerTest, TheTenBoardsAreTemplatesWithTheirCodes) {
    ASSERT_EQ(catalogue.boards().size(), 10u);
    auto templates = catalogue.MakeBoardTemplates(nullptr);
    ASSERT_EQ(templates.size(), 10u);
    for (size_t i = 0; i < templates.size(); ++i) {
        auto* skis = templates[i]->GetComponent<SkisController>();
        ASSERT_NE(skis, nullptr);
        char code[24];
        // Codes count from 1 and are padded to three digits while noteSkis counts from 0: index 0
        // is "001" and index 9 is "010".
        std::snprintf(code, sizeof code, "%03zu", i + 1);
        EXPECT_EQ(skis->idSkis, code);
        EXPECT_EQ(skis->noteSkis, int(i));
        EXPECT_FALSE(templates[i]->activeInHierarchy()) << "templates never wake";
    }
}

}  // namespace
}  // namespace zarvel::test
