#include "run/ChangeHeightFog.h"
#include "run/CurvedController.h"
#include "run/ShadowFixed.h"
#include "run/WorldBendState.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using platform::Vec3;

struct FogCase {
    const char* name;
    float height;
    float start, end, alpha;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const FogCase& c, std::ostream* os) {
    *os << c.name;
}

class HeightFog : public RunnerTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(HeightFog, ClosesInAsTheBalloonRises) {
    const FogCase& c = GetParam();
    auto* fog = camera->gameObject()->AddComponent<ChangeHeightFog>();
    int changes = 0;
    fog->onChange = [&](const ChangeHeightFog&) { ++changes; };
    auto* runner = platform::GameObject::Create("Runner");
    runner->transform().SetPosition({0, c.height, 0});
    Modules::mainCharacter = runner;
    Modules::statusGame = StatusGame::flyScene;
    Frames(2);
    EXPECT_NEAR(fog->fogStart, c.start, 1e-3f);
    EXPECT_NEAR(fog->fogEnd, c.end, 1e-3f);
    EXPECT_NEAR(fog->backdropColor.a, c.alpha, 1e-4f);
    EXPECT_GT(changes, 0);
    // Restores the starting values at once; no frame runs before the checks.
    fog->ResetValue();
    EXPECT_FLOAT_EQ(fog->fogStart, 70.f);
    EXPECT_FLOAT_EQ(fog->fogEnd, 130.f);
    EXPECT_EQ(fog->backdropColor, fog->colorOrigin);
}

INSTANTIATE_TEST_SUITE_P(Heights, HeightFog,
                         ::testing::Values(FogCase{"OnTheGround", 0, 70, 130, 1},
                                           FogCase{"HalfwayUp", 25, 35, 65, 0.5f},
                                           FogCase{"AtMaxHeight", 50, 0, 30, 0},
                                           FogCase{"AboveMaxHeight", 80, 0, 30, 0}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RunnerTest, FogStaysOutsideTheBalloonFlight) {
    auto* fog = camera->gameObject()->AddComponent<ChangeHeightFog>();
    auto* runner = platform::GameObject::Create("Runner");
    runner->transform().SetPosition({0, 40, 0});
    Modules::mainCharacter = runner;
    Modules::statusGame = StatusGame::play;
    Frames(3);
    // In flight, height 40 would leave a fifth of the range and a start of 14, so 70 shows that
    // the height was ignored.
    EXPECT_FLOAT_EQ(fog->fogStart, 70.f);
}

TEST_F(RunnerTest, BendingDriftsWithinItsLimitsOnlyWhilePlaying) {
    auto* go = platform::GameObject::Create("CurvedWorld");
    auto* curved = go->AddComponent<CurvedController>();
    Frames(1);
    ASSERT_NE(curved->bend, nullptr);
    const float xBend0 = curved->bend->xBend;
    Modules::statusGame = StatusGame::menu;
    Frames(30);
    EXPECT_EQ(curved->bend->xBend, xBend0);
    Modules::statusGame = StatusGame::play;
    bool moved = false;
    // Covers 50 seconds and checks the limits after each frame, so a brief overshoot is caught
    // too.
    for (int i = 0; i < 3000; ++i) {
        Frames(1);
        const WorldBendState& b = *curved->bend;
        ASSERT_GE(b.xBend, curved->minXBend);
        ASSERT_LE(b.xBend, curved->maxXBend);
        ASSERT_GE(b.yBias, curved->minYBias);
        ASSERT_LE(b.yBias, curved->maxYBias);
        // Stays true once set, since the bend may drift back to its starting value by the last
        // frame.
        moved = moved || b.xBend != xBend0;
    }
    EXPECT_TRUE(moved);
}

TEST_F(RunnerTest, BendingSettingOffDeactivatesTheController) {
    Modules::curvedWorld = 0;
    auto* go = platform::GameObject::Create("CurvedWorld");
    go->AddComponent<CurvedController>();
    Frames(1);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(RunnerTest, BlobShadowSitsOnTheGroundBelowAndHidesOnTheBonusLift) {
    auto* game = platform::GameObject::Create("ContainMainGame");
    Modules::containMainGame = game;
    auto* who = platform::GameObject::Create("Someone");
    who->transform().SetPosition({5, 3, 0});
    auto* shadow = who->AddComponent<ShadowFixed>();
    shadow->fakeShadow = catalogue.blobShadow();
    shadow->colliderAllow = platform::Layers::GetMask({"MCG-Terrain"});
    Frames(2);
    ASSERT_NE(shadow->shadowShow, nullptr);
    // The shadow hangs under the game container, not under the character, so it has to be placed
    // anew as the character moves.
    EXPECT_EQ(shadow->shadowShow->transform().parent(), &game->transform());
    // The character is at height 3, so 0.1 can only come from the ground below it.
    EXPECT_NEAR(shadow->shadowShow->transform().position().y, 0.1f, 1e-4f);
    EXPECT_NEAR(shadow->shadowShow->transform().position().x, 5.f, 1e-4f);
    Modules::statusGame = StatusGame::bonusEffect;
    Frames(1);
    EXPECT_FALSE(shadow->shadowShow->activeSelf());
    // Back to play first, so that the next hiding can come only from the missing ground.
    Modules::statusGame = StatusGame::play;
    who->transform().SetPosition({100, 3, 0});  // off the floor: nothing below
    Frames(2);
    EXPECT_FALSE(shadow->shadowShow->activeSelf());
    shadow->RemoveShadow();
    EXPECT_EQ(shadow->shadowShow, nullptr);
}

}  // namespace
}  // namespace zarvel::test
