/*
 * Runs the follow camera against a spawned runner, frame by frame, and checks how it trails,
 * rises, holds a fixed shot and lets go. The runner is spawned first, then CallStart is called,
 * then frames must pass before following begins; StartFollowing bundles these steps. The camera
 * and the tests share state through Modules, where mainCharacter is the runner to follow and
 * allowUseHoverbike changes the height rule. The smoothing functions are tested alone, without a
 * scene.
 */
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using platform::Vec3;

class CameraTest : public RunnerTest {
public:
    HeroController* StartFollowing() {
        HeroController* hero = SpawnRunner();
        camera->CallStart();
        Frames(60);
        // Not an ASSERT, because those macros return without a value and this method returns the
        // runner.
        EXPECT_TRUE(camera->mesStartFollow);
        return hero;
    }
};

TEST_F(CameraTest, WaitsForTheMenuMoveBeforeFollowing) {
    bool done = false;
    // Captures by reference, so flipping the flag below is what releases the camera.
    camera->menuRunDone = [&] { return done; };
    SpawnRunner();
    camera->CallStart();
    Frames(30);
    EXPECT_FALSE(camera->mesStartFollow);
    done = true;
    Frames(10);
    EXPECT_TRUE(camera->mesStartFollow);
    EXPECT_EQ(camera->objectFollow, Modules::mainCharacter);
}

TEST_F(CameraTest, FollowsLaneChangesWithALag) {
    HeroController* hero = StartFollowing();
    const float x0 = camera->transform().position().x;
    hero->MoveLeft(true);
    FramesUntil([&] { return hero->doneMoveLeftRight; });
    float camX = camera->transform().position().x;
    EXPECT_LT(camX, x0);           // on its way
    EXPECT_GT(camX, -5.f + 0.5f);  // but behind the runner
    Frames(90);
    EXPECT_NEAR(camera->transform().position().x, -5.f, 0.05f);
}

TEST_F(CameraTest, JumpLiftsTheCameraLessThanTheRunner) {
    HeroController* hero = StartFollowing();
    const float hero0 = hero->transform().position().y, cam0 = camera->transform().position().y;
    hero->MoveUp(true);
    float heroRise = 0, camRise = 0;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        heroRise = std::max(heroRise, hero->transform().position().y - hero0);
        camRise = std::max(camRise, camera->transform().position().y - cam0);
    }
    EXPECT_GT(camRise, 0.2f);
    // A jump of 2 units, for example, may lift the camera by less than 1.2.
    EXPECT_LT(camRise, heroRise * 0.6f);
}

TEST_F(CameraTest, UnderARoofTheCameraRisesSixtyPercent) {
    HeroController* hero = StartFollowing();
    Modules::allowUseHoverbike = false;  // a ceiling overhead
    // Hold the runner 5 units up and let the camera settle.
    hero->SetupShowMenu(1);
    hero->CancelInvoke();  // no ceiling probe: the test says where the roof is
    hero->transform().SetPosition({0, 5, 0});
    Frames(240);
    float y = camera->transform().position().y;
    // The camera gives back 1 / numConver of the height above heightBasic; a numConver of 2.5
    // would leave 1 - 0.4 = 0.6 of it.
    EXPECT_NEAR(y, 5 + camera->deltaPoint.y - (5 - camera->heightBasic) / camera->numConver, 0.05f);
    Modules::allowUseHoverbike = true;
    Frames(240);
    EXPECT_NEAR(camera->transform().position().y, 5 + camera->deltaPoint.y, 0.05f);
}

TEST_F(CameraTest, FixedShotHoldsThenFollowsAgain) {
    HeroController* hero = StartFollowing();
    camera->SetPointAngle({0, 19.5f, -5.5f}, {25, 0, 0}, 1.0f, 1.0f);
    hero->MoveRight(true);
    // Half a second at 60 frames per second, inside the one-second hold. The 40 frames after it
    // bring the total to 70, past the hold.
    Frames(30);
    EXPECT_EQ(camera->transform().position(), Vec3(0, 19.5f, -5.5f));
    Frames(40);
    EXPECT_TRUE(camera->allowFollow);
    EXPECT_NE(camera->transform().position(), Vec3(0, 19.5f, -5.5f));
}

TEST(SmoothDampTest, ReachesAStillTargetWithoutOvershoot) {
    float v = 0, x = 0, peak = 0;
    for (int i = 0; i < 120; ++i) {
        x = SmoothDamp(x, 10.f, v, 0.25f, 1.f / 60);
        peak = std::max(peak, x);
    }
    EXPECT_NEAR(x, 10.f, 1e-3f);
    EXPECT_LE(peak, 10.f);
    float a = 350, av = 0;
    for (int i = 0; i < 120; ++i) a = SmoothDampAngle(a, 10.f, av, 0.25f, 1.f / 60);
    // The angle may settle at 370 instead of 10; the remainder by 360 makes both a difference of
    // 0.
    EXPECT_NEAR(std::remainder(a - 10.f, 360.f), 0.f, 1e-2f);  // the short way round
}

}  // namespace
}  // namespace zarvel::test

namespace zarvel::test {
namespace {

TEST_F(CameraTest, ARunnerDestroyedWhileFollowedIsLetGo) {
    HeroController* hero = StartFollowing();
    platform::GameObject::Destroy(hero->gameObject());
    Frames(3);  // the object is gone; the camera must not touch it
    EXPECT_EQ(camera->objectFollow, nullptr);
    EXPECT_EQ(Modules::mainCharacter, nullptr);
    SpawnRunner("002");
    camera->CallStart();
    Frames(30);
    EXPECT_EQ(camera->objectFollow, Modules::mainCharacter);
}

}  // namespace
}  // namespace zarvel::test
