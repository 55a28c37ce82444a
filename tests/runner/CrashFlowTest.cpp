// The runner's crash flow: stumbles and the chaser, the crash kinds, the hoverboard, the
// revive dialog and the revive price.
#include "platform/core/Time.h"
#include "run/BarrierController.h"
#include "run/BarrierInformation.h"
#include "run/ItemInformation.h"
#include "run/MessageSaveMe.h"
#include "run/PanelShowUseItem.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using F = HeroObstacleFacts::Falling;

// Adds the message container and the revive dialog to the runner scene. The dialog's box starts
// inactive, so finding it active later means the crash flow opened it.
class CrashFlow : public RunnerTest {
public:
    void SetUp() override {
        RunnerTest::SetUp();
        Modules::containMesItems = platform::GameObject::Create("ContainMesItems");
        auto* box = platform::GameObject::Create("MesSaveMeBox");
        dialog = box->AddComponent<MessageSaveMe>();
        box->SetActive(false);
        Modules::mesSaveMeBox = box;
        Modules::bonusFirst = 1;  // past the one-time bonus of the very first game over
    }
    // A hit on the right side without obstacle facts. It still counts as a stumble, whereas a
    // frontal contact without facts is ignored.
    void SideHit(HeroController* hero) {
        hero->ResponseSideContact(TypeCollider::right, std::nullopt);
    }
    MessageSaveMe* dialog = nullptr;
};

// distanceEnemy carries the state between hits: 2 is far, 1 is near, 0 is caught. The first hit
// takes it from 2 to 1 and only slows the run; the second takes it from 1 to 0 and ends it.
TEST_F(CrashFlow, AStumbleSlowsTheRunAndASecondOneIsCaught) {
    HeroController* hero = SpawnRunner();
    Modules::distanceEnemy = 2;  // the chaser has fallen back
    SideHit(hero);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_EQ(Modules::distanceEnemy, 1);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, Modules::speedSlowCollider);
    EXPECT_FALSE(hero->doneBackHero) << "knocked back into its lane";
    // The slowdown lasts as long as the knock-back, so the speed can be checked only once that is
    // over.
    FramesUntil([&] { return hero->doneBackHero; });
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f) << "the knock-back's end restores the speed";
    Frames(60);
    SideHit(hero);  // within timeFarEnemy seconds
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(hero->statusHero, StatusHero::fallC);
    EXPECT_EQ(Modules::distanceEnemy, 0);
    // Must hold before the optional is dereferenced on the next line.
    ASSERT_TRUE(hero->lastTypeDie);
    EXPECT_EQ(*hero->lastTypeDie, F::policeCatch);
}

TEST_F(CrashFlow, TheChaserFallsBackAfterTimeFarEnemySeconds) {
    HeroController* hero = SpawnRunner();
    Modules::distanceEnemy = 2;
    SideHit(hero);
    ASSERT_EQ(Modules::distanceEnemy, 1);
    // Seconds turned into frames at 60 per second, with 5 frames to spare for rounding.
    Frames(int(Modules::timeFarEnemy * 60) + 5);
    EXPECT_EQ(Modules::distanceEnemy, 2);
    SideHit(hero);
    // The chaser had returned to 2, so this hit brings it to 1 again and not to 0.
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "one stumble again only slows";
}

TEST_F(CrashFlow, TheHoverboardIsLostInsteadOfTheRun) {
    HeroController* hero = SpawnRunner();
    Modules::totalSkis = 2;
    hero->UseSkis();
    ASSERT_TRUE(Modules::useSkis);
    ASSERT_TRUE(PanelShowUseItem::Shown(TypeItems::hoverboard));
    SideHit(hero);  // the chaser is close at the start: this would be a catch
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    // Losing the board also sends the chaser back to far, where a plain hit would have brought it
    // closer.
    EXPECT_EQ(Modules::distanceEnemy, 2);
    Frames(30);
    EXPECT_FALSE(Modules::useSkis);
    EXPECT_FALSE(PanelShowUseItem::Shown(TypeItems::hoverboard));
    // Without the board the next frontal crash ends the run.
    hero->ResponseFrontContact(HeroObstacleFacts{});
    // Facts with default values still count as obstacle data, unlike std::nullopt, so this contact
    // is a real crash.
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
}

TEST_F(CrashFlow, AFrontalContactWithoutObstacleDataDoesNothing) {
    HeroController* hero = SpawnRunner();
    hero->ResponseFrontContact(std::nullopt);
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(hero->lastTypeDie);
}

// One way to crash and what it must lead to; the delay is the number of seconds between the crash
// and the revive offer.
struct CrashKind {
    F typeDie;
    StatusHero status;
    TypeAniRun clip;
    double delay;
};

class CrashKinds : public CrashFlow, public ::testing::WithParamInterface<CrashKind> {};

TEST_P(CrashKinds, ClipStatusAndDelayBeforeTheOffer) {
    const CrashKind& c = GetParam();
    HeroController* hero = SpawnRunner();
    hero->ColliderWithBarrier(c.typeDie);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    EXPECT_EQ(hero->statusHero, c.status);
    if (hero->aniHero) {
        EXPECT_EQ(hero->mesAniRunNow, c.clip);
    }
    Frames(int(c.delay * 60) - 3);
    EXPECT_FALSE(Modules::mesSaveMeBox.get()->activeSelf()) << "not before the delay";
    Frames(6);
    EXPECT_TRUE(Modules::mesSaveMeBox.get()->activeSelf());
    EXPECT_TRUE(dialog->mesShow);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashKinds,
    ::testing::Values(CrashKind{F::front, StatusHero::fallA, TypeAniRun::dieFront, 1.0},
                      CrashKind{F::back, StatusHero::fallA, TypeAniRun::dieBack, 1.0},
                      CrashKind{F::backScene, StatusHero::fallB, TypeAniRun::dieBackScene, 2.0},
                      CrashKind{F::policeCatch, StatusHero::fallC, TypeAniRun::dieCatch, 3.0}));

TEST_F(CrashFlow, OnTheBonusRoadACrashEndsTheBonusRoad) {
    HeroController* hero = SpawnRunner();
    Modules::useBonus = true;
    hero->ColliderWithBarrier(F::front);
    // With useBonus set, the same frontal crash leads to bonusEffect instead of over, so the run
    // itself goes on.
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
    EXPECT_TRUE(hero->overBonusRoad);
    Frames(20);  // no cover panel to wait for: the runner drops back onto the city
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    EXPECT_FALSE(Modules::useBonus);
}

TEST_F(CrashFlow, AStoppedRaceCannotCrash) {
    HeroController* hero = SpawnRunner();
    hero->SetStopGame();
    hero->ColliderWithBarrier(F::front);
    EXPECT_EQ(Modules::statusGame, StatusGame::stop);
    // The crash must be dropped before it records its kind, not merely fail to change the status.
    EXPECT_FALSE(hero->lastTypeDie);
}

TEST_F(CrashFlow, TheOfferCountsDownInPhysicsStepsAndThenEndsTheRun) {
    HeroController* hero = SpawnRunner();
    Modules::coinPlayer = 7;
    Modules::totalCoin = 1;
    hero->ColliderWithBarrier(F::front);
    FramesUntil([&] { return dialog->mesShow; });
    EXPECT_EQ(dialog->totalTime, Modules::SecondsToTimePerFrame(3));
    EXPECT_EQ(dialog->totalTime, 150);
    FramesUntil([&] { return !dialog->mesShow; }, 400);
    EXPECT_FALSE(Modules::mesSaveMeBox.get()->activeSelf());
    EXPECT_EQ(Modules::totalCoin, 8) << "the game over banked the coins";
    const int keys = Modules::totalKey;
    dialog->ButtonSaveMeClick();  // too late
    EXPECT_EQ(Modules::totalKey, keys);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
}

// The price doubles with each revive that succeeds. Starting from 6 keys, paying 1 and then 2
// leaves 3, one short of the third price of 4.
TEST_F(CrashFlow, RevivesCostOneTwoFourKeysAndNeedEnough) {
    SpawnRunner();
    Modules::totalKey = 6;
    for (int price : {1, 2}) {
        // Set by hand before each revive, because a successful one puts the status back to play.
        Modules::statusGame = StatusGame::over;
        const int before = Modules::totalKey;
        EXPECT_EQ(MessageSaveMe::Price(), price);
        ASSERT_TRUE(Modules::HandleReborn());
        EXPECT_EQ(Modules::totalKey, before - price);
        EXPECT_EQ(Modules::statusGame, StatusGame::play);
    }
    EXPECT_EQ(MessageSaveMe::Price(), 4);
    Modules::statusGame = StatusGame::over;
    EXPECT_FALSE(Modules::HandleReborn()) << "3 keys do not buy a 4-key revive";
    // A refused revive takes no keys.
    EXPECT_EQ(Modules::totalKey, 3);
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
}

TEST_F(CrashFlow, TheClearingSphereHidesObstaclesAndPickupsButNotTheGround) {
    SpawnRunner();
    // Builds boxes that share lane, size and layer and differ only in distance, so what survives
    // the clearing depends on the added components and on z.
    auto make = [&](const char* name, float z) {
        auto* go = Floor(name, {5, 1, z}, {2, 2, 2});
        go->SetLayer(kBarrier);
        return go;
    };
    auto* barrier = make("Barrier", 20);
    auto* root = barrier->AddComponent<BarrierController>();
    barrier->AddComponent<BarrierInformation>();
    root->startNow = true;
    auto* ramp = make("Ramp", 25);
    // neverDestroy is the one thing that sets the ramp apart from the barrier, which does get
    // hidden.
    ramp->AddComponent<BarrierInformation>()->neverDestroy = true;
    auto* coin = make("Coin", 10);
    coin->AddComponent<ItemInformation>()->startNow = true;
    auto* gate = make("Gate", 12);
    // A pickup by component but a gate by type, and the type is what keeps it on the road.
    gate->AddComponent<ItemInformation>()->typeItem = TypeItems::nextGate;
    auto* far = make("Far", 300);
    far->AddComponent<BarrierInformation>();
    Frames(2);
    HeroController::ClearSurroundings();
    EXPECT_FALSE(barrier->activeSelf());
    // Hiding an obstacle also resets its controller's started flag, which was set by hand above.
    EXPECT_FALSE(root->startNow);
    EXPECT_TRUE(ramp->activeSelf());
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_TRUE(gate->activeSelf());
    EXPECT_TRUE(far->activeSelf()) << "outside rangeReborn x speedGame";
}

}  // namespace
}  // namespace zarvel::test
