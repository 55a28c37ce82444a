// Obstacles at placement and on the move: the tutorial, the take-off range, the
// alternative content, a train driving in with horn and lights only near the runner's lane.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshRenderer.h"
#include "run/BarrierController.h"
#include "run/BonusRoadDown.h"
#include "run/ChangeLightFence.h"
#include "run/HeroCollision.h"
#include "run/ItemInformation.h"
#include "state/Modules.h"

namespace zarvel::test {
namespace {

using platform::GameObject;

class BarrierControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also done before each test, so leftovers of an earlier one cannot interfere. The runner
        // is created last, after everything has been reset.
        platform::Engine::Shutdown();
        Modules::ResetToDefaults();
        // Tutorial off by default, because obstacles are not shown while it is on.
        Modules::gameGuide = "NO";
        platform::Random::InitState(3);
        Modules::mainCharacter = GameObject::Create("Runner");
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::Time::Reset();
        Modules::ResetToDefaults();
    }
    // The default length of 1 makes a short obstacle; the train tests pass 20. The lights are a
    // child object that the barrier switches on and off.
    BarrierController* Barrier(platform::Vec3 at, float length = 1) {
        auto* go = GameObject::Create("Barrier");
        go->transform().SetPosition(at);
        auto* b = go->AddComponent<BarrierController>();
        b->lengthBarrier = length;
        b->listLights = GameObject::Create("Lights", &go->transform());
        return b;
    }
    static void Steps(int n) {
        // Movement is checked per step of 0.02 s, so the distances below are the number of steps
        // times the speed.
        for (int i = 0; i < n; ++i) platform::Engine::Get().Frame(0.02);
    }
};

TEST_F(BarrierControllerTest, PlacementFollowsTheRunState) {
    struct Case {
        const char* name;
        StatusGame status;
        const char* guide;
        float z;
        bool flying;
        bool shown;
    };
    // Each row changes the state around an obstacle of length 1. In the menu, 20 is within the
    // take-off range and 40 beyond it; under a jetpack the short obstacle is left out even at 80.
    const Case cases[] = {
        {"PlayNearby", StatusGame::play, "NO", 5, false, true},
        {"Tutorial", StatusGame::play, "YES", 80, false, false},
        {"MenuWithinTakeOff", StatusGame::menu, "NO", 20, false, false},
        {"MenuBeyondTakeOff", StatusGame::menu, "NO", 40, false, true},
        {"Over", StatusGame::over, "NO", 80, false, false},
        {"ShortOneUnderAJetpack", StatusGame::play, "NO", 80, true, false},
    };
    for (const auto& c : cases) {
        Modules::statusGame = c.status;
        Modules::gameGuide = c.guide;
        Modules::useRocket = c.flying;
        auto* b = Barrier({0, 0, c.z});
        // Placement is decided within this call, so no frame is needed. An obstacle that is not
        // shown must not be started either.
        b->CallStart();
        EXPECT_EQ(b->gameObject()->activeSelf(), c.shown) << c.name;
        EXPECT_EQ(b->startNow, c.shown) << c.name;
        if (c.shown) {
            EXPECT_FALSE(b->listLights->activeSelf()) << c.name;
        }
    }
}

TEST_F(BarrierControllerTest, ANotShownObstacleShowsItsAlternative) {
    Modules::statusGame = StatusGame::play;
    auto* b = Barrier({0, 0, 50});
    // Zero percent makes the draw certain: the obstacle is never shown, so the alternative has to
    // be.
    b->percentShow = 0;
    auto* group = GameObject::Create("CoinsInstead");
    group->SetActive(false);
    auto* coin = GameObject::Create("Coin", &group->transform());
    coin->transform().SetPosition({0, 1, 50});
    auto* item = coin->AddComponent<ItemInformation>();
    b->objectOther = group;
    b->CallStart();
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_TRUE(group->activeSelf());
    // Activating the group is not enough; the items in it must also be started, and exactly once.
    EXPECT_EQ(item->countCallStart, 1);
}

TEST_F(BarrierControllerTest, ATrainDrivesInAndSoundsItsHornOnlyNearTheRunnersLane) {
    Modules::statusGame = StatusGame::play;
    Modules::speedGame = 1;
    struct Case {
        float x;
        bool lit;
    };
    // The runner stands at x 0. A train 5 to the side still counts as near, one 10 away does not.
    for (const Case& c : {Case{0, true}, Case{5, true}, Case{-10, false}}) {
        auto* train = Barrier({c.x, 0, 90}, 20);
        // A quarter unit per step: 40 steps bring the train from about 90 to about 80, still short
        // of the 70 of distancePlay. The next 120 steps take it to about 50, well past it.
        train->speedMove = -0.25f;
        train->distancePlay = 70;
        train->CallStart();
        Steps(1);
        const float z0 = train->transform().position().z;
        EXPECT_LT(z0, 90.0f) << "within rangeRunObj it drives";
        Steps(40);
        EXPECT_NEAR(train->transform().position().z, z0 - 40 * 0.25f, 0.01f);
        EXPECT_FALSE(train->statusPlay);
        Steps(120);
        // statusPlay is set for the far train as well: it records that the decision was made, not
        // that the horn sounded.
        EXPECT_TRUE(train->statusPlay) << "considered once, at distancePlay";
        EXPECT_EQ(train->listLights->activeSelf(), c.lit) << c.x;
        EXPECT_EQ(train->hornPlayed, c.lit) << c.x;
    }
}

TEST_F(BarrierControllerTest, AStandingTrainWaitsAndIsHiddenBehindTheRunner) {
    Modules::statusGame = StatusGame::play;
    auto* standing = Barrier({5, 0, 50}, 20);
    // No speedMove is given, so the train stays at 50 for all twenty steps.
    standing->CallStart();
    Steps(20);
    EXPECT_FLOAT_EQ(standing->transform().position().z, 50);
    standing->transform().SetPosition({5, 0, -31});  // the track carried it past
    Steps(1);
    EXPECT_FALSE(standing->gameObject()->activeSelf());
}

TEST_F(BarrierControllerTest, ABonusRoadPanelDipsSpringsBackThenDropsUnderTheRunner) {
    platform::Layers::Define(10, "MCG-Hero");
    auto* panel = GameObject::Create("Panel");
    auto* trap = panel->AddComponent<BonusRoadDown>();
    trap->timeFall = {0.1f, 0.1f};
    platform::Collision other;
    other.gameObject = GameObject::Create("Chaser");
    trap->OnCollisionEnter(other);
    EXPECT_FALSE(trap->statusRun) << "only the runner arms it";
    Modules::mainCharacter.get()->SetLayer(10);
    other.gameObject = Modules::mainCharacter.get();
    trap->OnCollisionEnter(other);
    EXPECT_TRUE(trap->statusRun);
    auto y = [&] { return panel->transform().position().y; };
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) platform::Engine::Get().Frame(1.0 / 60);
    };
    frames(13);
    EXPECT_NEAR(y(), -3.2f, 0.3f) << "dipped 16 u/s for 0.2 s";
    EXPECT_EQ(HeroObstacleLookup::TrapOpenOf(panel), std::optional<bool>(false));
    frames(26);
    EXPECT_NEAR(y(), 0.0f, 0.3f) << "and back";
    frames(10);
    EXPECT_TRUE(trap->GetStatusTrap()) << "then it drops";
    EXPECT_EQ(HeroObstacleLookup::TrapOpenOf(panel), std::optional<bool>(true));
    frames(130);
    EXPECT_LT(y(), -100.0f);
    EXPECT_FALSE(trap->GetStatusTrap());
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_FALSE(trap->statusRun) << "armed once per placement";
    EXPECT_EQ(HeroObstacleLookup::TrapOpenOf(other.gameObject), std::nullopt);
}

TEST_F(BarrierControllerTest, ASignalLightGoesRedGreenYellowRed) {
    auto red = platform::Material::Create(platform::Color{1, 0, 0, 1});
    auto green = platform::Material::Create(platform::Color{0, 1, 0, 1});
    auto yellow = platform::Material::Create(platform::Color{1, 1, 0, 1});
    auto* go = GameObject::Create("Signal");
    auto* mesh = go->AddComponent<platform::MeshRenderer>(nullptr, red);
    auto* light = go->AddComponent<ChangeLightFence>();
    light->lightRed = red;
    light->lightGreen = green;
    light->lightYellow = yellow;
    // Equal ends fix each light at one second, so five seconds show five lights.
    light->timeChange = {1, 1};
    std::vector<platform::MaterialPtr> seen;
    for (int i = 0; i < 60 * 5; ++i) {
        platform::Engine::Get().Frame(1.0 / 60);
        // Notes a material only when it differs from the last one, which turns 300 frames into the
        // bare order of the lights.
        if (seen.empty() || seen.back() != mesh->material) seen.push_back(mesh->material);
    }
    EXPECT_EQ(seen, (std::vector<platform::MaterialPtr>{red, green, yellow, red, green}));
}

}  // namespace
}  // namespace zarvel::test
