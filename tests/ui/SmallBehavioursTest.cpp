// The small presentation behaviours, each on its own.
#include <string>

#include "UiFixture.h"
#include "platform/anim/Animator.h"
#include "platform/core/Transform.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/AutoDisableMe.h"
#include "ui/AutoScaleUILabel.h"
#include "ui/CallAniRandom.h"
#include "ui/DebugController.h"
#include "ui/DisableMe.h"
#include "ui/RotateParticleSpeed.h"
#include "ui/RotateSkyBox.h"
#include "ui/RotateZModels.h"

namespace zarvel::test {
namespace {

using namespace platform;

using SmallBehaviours = UiFixture;

// The angle depends on the ratio of the sides and changes at the square: 1000 by 999 already
// counts as landscape. 1919 by 960 is just under twice as wide as high, 2000 by 500 is four times.
TEST_F(SmallBehaviours, SpeedStreaksFollowTheScreenShape) {
    struct Case {
        int w, h;
        float angle;
    } cases[] = {
        {540, 960, -135},  {480, 800, -135},                      // portrait
        {960, 540, -110},  {1000, 999, -110}, {1919, 960, -110},  // landscape up to twice
        {2000, 500, -110},                                        // wider still: held at the limit
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(RotateParticleSpeed::AngleFor(c.w, c.h, 15), c.angle) << c.w << "x" << c.h;
    // The same rule through the component: 960 by 540 is landscape, so the object must end up
    // turned by -110 degrees about y.
    Screen::width = 960;
    Screen::height = 540;
    auto* streaks = GameObject::Create("ParSpeedFly")->AddComponent<RotateParticleSpeed>();
    Frames(2);
    // A quaternion and its negative are the same rotation, so two rotations match when the
    // absolute value of their dot product is 1. The angles themselves are not compared, as one
    // rotation can be written in several ways.
    EXPECT_NEAR(
        std::abs(glm::dot(streaks->transform().localRotation(), EulerDegrees({0, -110, 0}))), 1,
        1e-6);
}

TEST_F(SmallBehaviours, AStoppedModelShowsItsOriginalAnglesAgain) {
    auto* model = GameObject::Create("Board")->AddComponent<RotateZModels>();
    model->originAngle = {0, 30, 0};
    model->transform().SetLocalEulerAngles(model->originAngle);
    Frames(5);
    // Taken after five frames without a start, as the pose to compare the turning model with.
    const Quat still = model->transform().localRotation();
    model->StartRotate();
    // Not a whole number of turns, since a model back at its first angle would look as if it had
    // never moved.
    Seconds(7.3);  // two turns and a bit
    EXPECT_GT(1 - std::abs(glm::dot(model->transform().localRotation(), still)), 1e-3);
    // The angles must be back at once, as no frame runs before the check. The second that follows
    // shows that the turning has really ended.
    model->StopRotate();
    EXPECT_NEAR(std::abs(glm::dot(model->transform().localRotation(), EulerDegrees({0, 30, 0}))), 1,
                1e-6);
    Seconds(1);
    EXPECT_NEAR(std::abs(glm::dot(model->transform().localRotation(), EulerDegrees({0, 30, 0}))), 1,
                1e-6)
        << "stays still once stopped";
}

// The background was 20 wider than the label at the start (130 and 110), and that margin is kept
// at each size: 100 and 80, then 135 and 115.
TEST_F(SmallBehaviours, ALabelGrowsWithItsCharacters) {
    auto* background = GameObject::Create("Background");
    auto* bgRect = background->AddComponent<RectTransform>();
    bgRect->sizeDelta = {130, 40};
    auto* label = GameObject::Create("Label", &background->transform());
    label->AddComponent<RectTransform>()->sizeDelta = {110, 40};
    auto* text = label->AddComponent<Text>();
    auto* scale = label->AddComponent<AutoScaleUILabel>();
    scale->background = bgRect;
    Frames(1);
    EXPECT_FLOAT_EQ(bgRect->sizeDelta.x, 100) << "an empty text gets widthStart";
    EXPECT_FLOAT_EQ(label->GetComponent<RectTransform>()->sizeDelta.x, 80);
    // The growth is 35 for five characters, or 7 each. The width must follow characters and not
    // bytes, or Japanese text would get too wide a box.
    text->SetText("ハイスコア");  // five characters, fifteen bytes
    Frames(1);
    EXPECT_FLOAT_EQ(bgRect->sizeDelta.x, 135);
    EXPECT_FLOAT_EQ(label->GetComponent<RectTransform>()->sizeDelta.x, 115);
}

// The rotation is the game time multiplied by the speed, not a sum of steps. The component writes
// it to the shared render settings and not to its own object.
TEST_F(SmallBehaviours, TheSkyDriftsOnlyWithSkyEffectsOnAndEffectsAboveLow) {
    auto* sky = GameObject::Create("SkyBox")->AddComponent<RotateSkyBox>();
    sky->speed = 2;
    Seconds(1);
    EXPECT_EQ(RenderSettings::sky->rotation, 0) << "sky effects are off by default";
    Modules::skyEffect = 1;
    Seconds(1);
    // The second spent with the effect off counts too: at about 2 s and speed 2 the rotation is
    // about 4, not 2.
    EXPECT_NEAR(RenderSettings::sky->rotation, Time::time * 2, 1e-3);
    Modules::reducedEffect = 2;  // Low
    const float held = RenderSettings::sky->rotation;
    Seconds(2);
    EXPECT_EQ(RenderSettings::sky->rotation, held) << "Low: the sky stands still";
    // The sky catches up on the time it stood still, going from about 4 to about 8 in one frame.
    Modules::reducedEffect = 1;  // Medium: from the current game time, no jump back
    Frames(1);
    EXPECT_NEAR(RenderSettings::sky->rotation, Time::time * 2, 1e-3);
    EXPECT_GT(RenderSettings::sky->rotation, held);
}

TEST_F(SmallBehaviours, TheDebugTextKeepsItsLastThirtyLinesAndShowsTheFrameRate) {
    auto* go = GameObject::Create("Debug");
    go->SetActive(false);  // set up as the scene does, before it wakes
    go->AddComponent<RectTransform>();
    auto* text = go->AddComponent<Text>();
    auto* debug = go->AddComponent<DebugController>();
    debug->textDebug = text;
    debug->checkFPS = true;
    go->SetActive(true);
    Frames(1);
    // Once awake, the component has put its text in the registry, where other code can reach it.
    EXPECT_EQ(Modules::textDebug, text);
    std::string lines = "line0";
    for (int i = 1; i < 40; ++i) lines += "\nline" + std::to_string(i);
    text->SetText(lines);
    Seconds(3.05);
    const std::string& t = text->text;
    // Thirty lines have 29 breaks between them. The frame rate goes into the same text, so its
    // lines count towards the thirty as well.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 29) << t;
    EXPECT_TRUE(t.find("FPS:59") != std::string::npos || t.find("FPS:60") != std::string::npos)
        << t;
    EXPECT_EQ(t.find("line11\n"), std::string::npos) << "the oldest lines went";
}

TEST_F(SmallBehaviours, PlaceholdersAndAnimationEndsHideTheirObjects) {
    auto* placeholder = GameObject::Create("Loading");
    auto* picture = GameObject::Create("Avatar")->AddComponent<Image>();
    placeholder->AddComponent<AutoDisableMe>()->imageCheck = picture;
    auto* panel = GameObject::Create("Panel");
    auto* disable = panel->AddComponent<DisableMe>();
    Frames(3);
    EXPECT_TRUE(placeholder->activeSelf()) << "no picture yet";
    // An image without any content is enough: what matters is that the picture has a sprite.
    picture->sprite = Sprite(std::make_shared<CpuImage>());
    Frames(3);
    EXPECT_FALSE(placeholder->activeSelf());
    // Called by its name, so the result also shows that the method can be found under that name.
    EXPECT_TRUE(disable->CallMethod("DisableObjects"));
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(SmallBehaviours, IdleAnimationsPlayOnlyWhileTheMainPageShowsThem) {
    auto* page = GameObject::Create("ContainMainGame");
    Modules::containMainGame = page;
    auto* hero = GameObject::Create("Hero", &page->transform());
    auto* animator = hero->AddComponent<Animator>();
    auto controller = std::make_shared<AnimatorController>();
    // The states have no clips, as only the state names and triggers matter here.
    controller->AddState("Idle", nullptr)
        .AddState("Play", nullptr)
        .AddTransition("", "Play", "TriPlay");
    controller->AddTransition("Play", "Idle", "TriIdle");
    controller->defaultState = "Idle";
    animator->controller = controller;
    auto* idle = hero->AddComponent<CallAniRandom>();
    idle->myAnimator = animator;
    idle->timeRandom = {0.5f, 1.0f};
    // Just over the longest wait of 1.0 s, so the animation has been triggered whatever number was
    // drawn.
    Seconds(1.1);
    EXPECT_EQ(animator->currentStateName(), "Play");
    animator->SetTrigger("TriIdle");
    Frames(1);
    page->SetActive(false);  // another page: no idle animations, though the timer goes on
    // This one stands outside the page and stays active when the page is hidden. Its timer falls
    // due about ten times or more in 3 s, so an unset trigger shows that it looks at the page
    // before it plays anything.
    auto* other = GameObject::Create("Timer")->AddComponent<CallAniRandom>();
    other->myAnimator = animator;
    other->timeRandom = {0.2f, 0.3f};
    Seconds(3);
    EXPECT_FALSE(animator->IsTriggerSet("TriPlay"));
}

// The position along the axis is divided by the mesh's extent, the offset is subtracted and the
// result is held between 0 and 1. At x = 25 of 100 that gives 0.25; an offset of 0.5 makes it
// -0.25, held at 0. At x = 75 an offset of -0.5 makes it 1.25, held at 1.
TEST_F(SmallBehaviours, GradientsBlendAlongEitherAxisFromTheOffset) {
    struct Case {
        Gradient::GradientType type;
        float offset;
        Vec2 at;
        float expectedRed;  // StartColor red (1) at t = 1, EndColor red (0) at t = 0
    } cases[] = {
        {Gradient::GradientType::Vertical, 0, {0, 100}, 1},
        {Gradient::GradientType::Vertical, 0, {0, 0}, 0},
        {Gradient::GradientType::Vertical, 0, {100, 50}, 0.5f},
        {Gradient::GradientType::Horizontal, 0, {100, 0}, 1},
        {Gradient::GradientType::Horizontal, 0, {25, 90}, 0.25f},
        {Gradient::GradientType::Horizontal, 0.5f, {25, 90}, 0},  // clamped below
        {Gradient::GradientType::Horizontal, -0.5f, {75, 0}, 1},  // clamped above
    };
    for (const auto& c : cases) {
        Gradient g;
        g.type = c.type;
        g.offset = c.offset;
        g.colorStart = Color{1, 1, 1, 1};
        g.colorEnd = Color{0, 1, 1, 1};
        UiMesh mesh;
        // The first quad sets the extent to 0 to 100 on both axes. The second is shrunk to the
        // point being measured, and its first corner is vertex 4, right after the four corners of
        // the first.
        mesh.AddQuad(nullptr, {0, 0}, {100, 100}, {0, 0}, {1, 1}, Vec4(1));
        mesh.AddQuad(nullptr, c.at, c.at, {0, 0}, {1, 1}, Vec4(1));
        g.Modify(mesh);
        EXPECT_NEAR(mesh.parts[0].vertices[4].color.r, c.expectedRed, 1e-5)
            << int(c.type) << " " << c.offset << " at " << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace zarvel::test
