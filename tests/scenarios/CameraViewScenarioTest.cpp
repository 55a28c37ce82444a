// The 3D view as the player sees it: the real game, headless and in this process, with the
// characters projected through the main camera's matrices. The chaser runs close behind the
// runner and must read as someone behind, not as a wall in front of the lens; a page after
// a run shows its character beside its panels, whichever lane the run ended in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameBoot.h"
#include "online/PageAchievement.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Screen.h"
#include "platform/physics/BoxCollider.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "run/CameraController.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "scenes/LayoutCheck.h"
#include "state/Modules.h"
#include "state/PageBehaviour.h"
#include "support/TempDir.h"

namespace zarvel::test {
namespace {

using platform::Vec3;

// A box on the screen in pixels, cut to the screen.
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool throughLens = false;  // part of the object is at or behind the camera's near plane
    float fullHeight = 0;      // the height in pixels before the cut to the screen
    float area() const { return std::max(0.f, x1 - x0) * std::max(0.f, y1 - y0); }
};

float Overlap(const ScreenBox& a, const ScreenBox& b) {
    return std::max(0.f, std::min(a.x1, b.x1) - std::max(a.x0, b.x0)) *
           std::max(0.f, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
}

// The screen box of every mesh drawn under the object, through the camera's matrices.
ScreenBox Project(platform::GameObject* object, const platform::Camera& camera) {
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    bool any = false;
    for (auto* r : object->GetComponentsInChildren<platform::MeshRenderer>()) {
        if (!r->enabled() || !r->mesh) continue;
        const auto& m = r->transform().localToWorldMatrix();
        const Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
        for (int c = 0; c < 8; ++c) {
            const Vec3 local{c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
            const Vec3 world = Vec3(m * platform::Vec4(local, 1));
            const Vec3 s = camera.WorldToScreenPoint(world);
            if (s.z <= camera.nearClipPlane) {
                box.throughLens = true;
                continue;
            }
            any = true;
            box.x0 = std::min(box.x0, s.x);
            box.y0 = std::min(box.y0, s.y);
            box.x1 = std::max(box.x1, s.x);
            box.y1 = std::max(box.y1, s.y);
        }
    }
    if (!any) return {};
    box.fullHeight = box.y1 - box.y0;
    const float w = float(platform::Screen::width), h = float(platform::Screen::height);
    box.x0 = std::clamp(box.x0, 0.f, w);
    box.x1 = std::clamp(box.x1, 0.f, w);
    box.y0 = std::clamp(box.y0, 0.f, h);
    box.y1 = std::clamp(box.y1, 0.f, h);
    return box;
}

class CameraViewScenario : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(bench::Boot(dir.path() + "/data", false, err)) << err;
        ASSERT_TRUE(bench::StartRun(err)) << err;
        hero = bench::Runner();
        ASSERT_NE(hero, nullptr);
        auto chasers = Modules::containMainGame.get()->GetComponentsInChildren<EnemyController>();
        ASSERT_EQ(chasers.size(), 1u);
        chaser = chasers[0];
        camera = platform::Camera::main();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::PlayerPrefs::Close();
    }

    // Checks one frame: the chaser shows as a figure just behind and below the runner, not
    // as a cap across the screen's edge or a body between the camera and the runner.
    void CheckFrame(const std::string& when) {
        SCOPED_TRACE(when);
        const ScreenBox runner = Project(hero->gameObject(), *camera);
        const ScreenBox enemy = Project(chaser->gameObject(), *camera);
        const float screen = float(platform::Screen::width * platform::Screen::height);
        ASSERT_GT(runner.area(), 0.f) << "the runner is on the screen";
        EXPECT_FALSE(enemy.throughLens) << "the chaser reaches into the camera";
        EXPECT_GT(enemy.area(), 0.3f * runner.area()) << "the near chaser is in sight";
        EXPECT_GE(enemy.y1 - enemy.y0, 0.4f * enemy.fullHeight)
            << "only the top of the chaser shows at the screen's edge";
        EXPECT_LT(enemy.area(), 0.12f * screen) << "the chaser fills the view";
        EXPECT_LT(Overlap(enemy, runner), 0.25f * runner.area())
            << "the chaser hides the runner: boxes (" << enemy.x0 << "," << enemy.y0 << ")-("
            << enemy.x1 << "," << enemy.y1 << ") and (" << runner.x0 << "," << runner.y0 << ")-("
            << runner.x1 << "," << runner.y1 << ")";
        EXPECT_LT(enemy.y0 + enemy.y1, runner.y0 + runner.y1) << "the chaser stands lower";
    }

    TempDir dir;
    HeroController* hero = nullptr;
    EnemyController* chaser = nullptr;
    platform::Camera* camera = nullptr;
};

TEST_F(CameraViewScenario, TheChaserRunsBehindTheRunnerAtTheStartAndThroughAJump) {
    ASSERT_EQ(Modules::distanceEnemy, 1) << "near at the start of a run";
    for (int i = 0; i < 30; ++i) {
        bench::Frames(1);
        CheckFrame("run start, frame " + std::to_string(i));
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    hero->MoveUp(false);
    float top = 0;
    // Up, down, and the chaser's own jump a few steps later, until both run again.
    for (int i = 0; i < 90 && Modules::statusGame == StatusGame::play; ++i) {
        bench::Frames(1);
        top = std::max(top, hero->transform().position().y);
        CheckFrame("jump, frame " + std::to_string(i));
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    EXPECT_GT(top, 3.f) << "the runner jumped";
    EXPECT_GT(chaser->transform().position().y, -1.f);
}

// Under a tunnel's roof the camera keeps below it, and the chaser still runs behind.
constexpr float kRoofUnder = 10.5f;  // the underside of a tunnel's roof above the street
TEST_F(CameraViewScenario, UnderARoofTheCameraKeepsBelowItAndTheChaserBehind) {
    auto* roof = platform::GameObject::Create("TunnelRoof");
    roof->SetLayer(platform::Layers::NameToLayer("MCG-Terrain"));
    roof->transform().SetPosition({0, kRoofUnder + 0.5f, 0});  // as a tunnel's
    roof->AddComponent<platform::BoxCollider>()->SetSize({20, 1, 80});
    bench::Frames(60);
    EXPECT_LT(camera->transform().position().y, kRoofUnder - 0.2f) << "under the roof";
    for (int i = 0; i < 20; ++i) {
        bench::Frames(1);
        CheckFrame("under the roof, frame " + std::to_string(i));
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    hero->MoveUp(false);
    for (int i = 0; i < 90 && Modules::statusGame == StatusGame::play; ++i) {
        bench::Frames(1);
        EXPECT_LT(camera->transform().position().y, kRoofUnder - 0.2f) << "frame " << i;
        CheckFrame("a jump under the roof, frame " + std::to_string(i));
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    roof->SetActive(false);
    bench::Frames(120);
    EXPECT_GT(camera->transform().position().y, 9.f) << "up to the run's height again";
}

TEST_F(CameraViewScenario, TheRankingsAfterALeftLaneRunShowTheRunnerBesideTheScorePanel) {
    hero->MoveLeft(false);
    bench::Frames(60);
    ASSERT_LT(hero->transform().position().x, -4.f) << "in the left lane";
    Modules::statusGame = StatusGame::over;
    ASSERT_TRUE(PageBehaviour::SwitchPage(Modules::containMainGame.get(),
                                          Modules::containAchievement.get()));
    bench::Frames(30);
    auto* page = Modules::containAchievement.get()->GetComponentInChildren<PageAchievement>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->mainCharacter, nullptr);
    const ScreenBox runner = Project(page->mainCharacter.get(), *camera);
    ASSERT_GT(runner.area(), 0.f) << "the runner is on the screen";
    auto* panel = platform::GameObject::Find("/ContainAchievement/Canvas/PanelScore");
    ASSERT_NE(panel, nullptr);
    const auto r = panel->GetComponent<platform::RectTransform>()->ScreenRect();
    const ScreenBox score{r.min.x, r.min.y, r.max().x, r.max().y};
    EXPECT_LT(Overlap(runner, score), 0.1f * runner.area())
        << "the runner stands behind the score panel: (" << runner.x0 << "," << runner.y0 << ")-("
        << runner.x1 << "," << runner.y1 << ")";
}

// The run display with everything it can show at once: the rival to beat, the mission's
// count and the challenge's letters keep clear of one another and of the counters.
TEST_F(CameraViewScenario, TheRunDisplaysPanelsKeepClearOfOneAnother) {
    Modules::totalScore = 100000;  // a best score far ahead
    PageMainGame::Current()->UpdateAvatarEnemy();
    for (auto* panel : {Modules::panelMissions.get(), Modules::panelChallenge.get()}) {
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);
    }
    bench::Frames(2);
    ASSERT_TRUE(Modules::panelHighScoreNow.get()->activeInHierarchy()) << "a rival to beat";
    for (const auto& p : LayoutCheck::Find())
        if (p.a.find("/ContainUIPlay/") != std::string::npos)
            ADD_FAILURE() << p.kind << " " << p.a << " " << p.b;
}

}  // namespace
}  // namespace zarvel::test
