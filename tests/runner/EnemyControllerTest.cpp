/*
 * Checks the chaser, which replays the runner's recorded path some physics steps late and moves
 * between a near and a far place behind it. Where a runner is needed it is spawned first, then the
 * chaser, and ReStart begins the chase. From then on distanceEnemy in Modules selects near (1) or
 * far (2), and useBonus keeps the chaser hidden. Recording and moving both depend on game time, so
 * they stop together in a pause.
 */
#include <deque>

#include "platform/anim/Animation.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using platform::Vec3;

class EnemyTest : public RunnerTest {
public:
    EnemyController* SpawnChaser() {
        auto* go = platform::Instantiate(catalogue.chaser(), nullptr, {0, 0, -7});
        Frames(1);
        return go->GetComponent<EnemyController>();
    }
    // The chaser counts as shown only if all its direct children are active; one hidden child is
    // enough for false.
    static bool Shown(EnemyController* e) {
        for (auto* c : e->transform().children())
            if (!c->gameObject()->activeSelf()) return false;
        return true;
    }
};

TEST_F(EnemyTest, FollowsTheRecordedPathWithItsDelay) {
    HeroController* hero = SpawnRunner();
    EnemyController* enemy = SpawnChaser();
    enemy->ReStart(false);
    const Vec3 offset = enemy->detalPoint;
    // Record the runner at every physics step, as the chaser does.
    struct Probe : platform::Behaviour {
        HeroController* hero;
        std::vector<float> xs;
        // Samples in the physics step, not per frame, so that its entries line up with the
        // chaser's own record.
        void FixedUpdate() override { xs.push_back(hero->transform().position().x); }
    };
    auto* probe = platform::GameObject::Create("Probe")->AddComponent<Probe>();
    probe->hero = hero;
    hero->MoveRight(true);
    bool checked = false;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        size_t n = probe->xs.size();
        // Waits for enough samples; otherwise the unsigned subtraction below could wrap around.
        // With a delay of 10 and 12 samples, the index is 12 - 10 = 2, which is 9 steps before the
        // last one at 11.
        if (n < size_t(enemy->timeDelayFollow) + 2) continue;
        // The chaser heads for where the runner was timeDelayFollow - 1 steps before the last.
        float expected = probe->xs[n - size_t(enemy->timeDelayFollow)] - offset.x;
        EXPECT_NEAR(enemy->pointNewEnemy.x, expected, 1e-4f) << "frame " << i;
        checked = true;
    }
    // Fails if the loop skipped all its frames and so compared nothing.
    EXPECT_TRUE(checked);
    Frames(30);
    EXPECT_NEAR(enemy->transform().position().x, 5.f - offset.x, 0.05f);
    EXPECT_NEAR(enemy->transform().position().z, enemy->pointZNear, 1e-4f);
}

TEST_F(EnemyTest, DropsBackAfterTimeFarEnemyAndHides) {
    SpawnRunner();
    EnemyController* enemy = SpawnChaser();
    enemy->ReStart(false);
    EXPECT_TRUE(Shown(enemy));
    EXPECT_EQ(enemy->clipKind(), StatusHero::run);
    // Stops half a second before the chaser is due to drop back; the 60 frames further down end
    // half a second after it.
    Frames(int((Modules::timeFarEnemy - 0.5) * 60));
    EXPECT_NEAR(enemy->transform().position().z, enemy->pointZNear, 1e-4f);
    EXPECT_TRUE(Shown(enemy));
    Frames(60);
    EXPECT_EQ(Modules::distanceEnemy, 2);
    // It may still be on its way back or already be hidden, and both are right at this moment.
    EXPECT_TRUE(enemy->mesMoveNearFar || !Shown(enemy));
    Frames(120);
    EXPECT_NEAR(enemy->transform().position().z, enemy->pointZFar, 1e-4f);
    EXPECT_FALSE(Shown(enemy));
    // A stumble brings it back near and visible.
    Modules::distanceEnemy = 1;
    Frames(1);
    // It must be visible after one frame, before it has travelled to the near point, so that it is
    // seen coming closer.
    EXPECT_TRUE(Shown(enemy));
    Frames(120);
    EXPECT_NEAR(enemy->transform().position().z, enemy->pointZNear, 1e-4f);
}

TEST_F(EnemyTest, NeitherRecordsNorMovesWhilePaused) {
    HeroController* hero = SpawnRunner();
    EnemyController* enemy = SpawnChaser();
    enemy->ReStart(false);
    Frames(5);
    size_t recorded = enemy->stepHero.size();
    Vec3 at = enemy->transform().position();
    platform::Time::timeScale = 0;
    // Moves the runner by hand, so a chaser that ignored the pause would have a new place to
    // record and head for.
    hero->transform().SetPosition({5, 0, 0});
    Frames(30);
    EXPECT_EQ(enemy->stepHero.size(), recorded);
    EXPECT_EQ(enemy->transform().position(), at);
}

TEST_F(EnemyTest, NeverShowsOnTheBonusRoad) {
    SpawnRunner();
    EnemyController* enemy = SpawnChaser();
    Modules::distanceEnemy = 2;
    enemy->ReStart(false);
    EXPECT_FALSE(Shown(enemy));
    Modules::useBonus = true;
    Modules::distanceEnemy = 1;
    // Near would normally show the chaser, so staying hidden here is due to useBonus alone.
    enemy->SetNearFarPoint(false);
    EXPECT_FALSE(Shown(enemy));
}

TEST_F(EnemyTest, CallAniMenuReturnsTheClipLength) {
    EnemyController* enemy = SpawnChaser();
    float len = enemy->CallAniMenu(enemy->aniIdleStart, 1.0f);
    EXPECT_GT(len, 0.f);
    // An unknown clip name gives a length of 0 instead of failing.
    EXPECT_EQ(enemy->CallAniMenu("noSuchClip", 1.0f), 0.f);
}

}  // namespace
}  // namespace zarvel::test

namespace zarvel::test {
namespace {

TEST_F(RunnerTest, ChaserAndPoliceCarTemplatesBuild) {
    auto* chaser = platform::Instantiate(catalogue.chaser());
    auto* enemy = chaser->GetComponent<EnemyController>();
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(enemy->aniEnemy, nullptr);
    // Collects pointers to the name fields, so each name is checked against the clips the model
    // really has.
    for (const std::string* c : {&enemy->aniRun, &enemy->aniJump, &enemy->aniFall, &enemy->aniStan,
                                 &enemy->aniAttack, &enemy->aniIdleStart})
        EXPECT_TRUE(enemy->aniEnemy->HasClip(*c)) << *c;
    EXPECT_LT(enemy->pointZNear, 0.f);
    // Both lie behind the runner on the negative side, so far must be the smaller number: far <
    // near < 0.
    EXPECT_LT(enemy->pointZFar, enemy->pointZNear);  // behind the runner, near closer than far
    EXPECT_EQ(chaser->name(), "Chaser(Clone)");
    auto* car = platform::Instantiate(catalogue.policeCar(), &floor->transform(), {3, 0, 12});
    auto* box = car->GetComponent<platform::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->size().z, box->size().x);  // a car, lengthwise along the track
}

}  // namespace
}  // namespace zarvel::test
