// Scene objects that go while others still refer to them: the registry's runner after a scene
// change, the camera's followed object after its destruction. Those references are refused
// from then on (a failure in the test binaries, a logged no-op in the game) instead of a read
// of the freed object.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneManager.h"
#include "run/CameraController.h"
#include "run/ItemInformation.h"
#include "state/Modules.h"

namespace zarvel {
namespace {

using platform::Engine;
using platform::GameObject;
using platform::SceneManager;
using platform::Vec3;

class GoneObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Modules::ResetToDefaults();
        platform::Layers::Define(8, "MCG-Terrain");  // the camera's roof probe looks for it
    }
    void TearDown() override {
        Modules::ResetToDefaults();
        Engine::Shutdown();
    }
    static void Frame() { Engine::Get().Frame(1.0 / 60); }
};

// A coin waiting on a pooled segment (which outlives the main scene) is revealed once it is
// ahead of the runner; the runner it compares with went with the scene.
TEST_F(GoneObjectsTest, APooledCoinOutlivesTheSceneOfTheRunnerItWaitsFor) {
    GameObject* runner = nullptr;
    SceneManager::RegisterScene("Run", [&](platform::Scene&) {
        runner = GameObject::Create("Runner");
        runner->transform().SetPosition({0, 0, 20});
        Modules::mainCharacter = runner;
    });
    SceneManager::RegisterScene("Elsewhere", [](platform::Scene&) {});
    ASSERT_TRUE(SceneManager::LoadScene("Run"));

    auto* pool = GameObject::Create("PoolTerrains");
    SceneManager::DontDestroyOnLoad(pool);
    auto* coin = GameObject::Create("Coin", &pool->transform());
    coin->transform().SetPosition({0, 0, 10});
    auto* mesh = GameObject::Create("Mesh", &coin->transform());
    mesh->SetActive(false);
    auto* info = coin->AddComponent<ItemInformation>();
    info->checkShowItems = true;
    info->startNow = true;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(mesh->activeSelf()) << "behind the runner: not revealed";

    ASSERT_TRUE(SceneManager::LoadScene("Elsewhere"));
    EXPECT_TRUE(Modules::mainCharacter == nullptr) << "the registry's runner went with its scene";
    // Frames of 1/60 s: the physics step that reveals comes within two.
    Frame();
    Frame();
    EXPECT_TRUE(mesh->activeSelf()) << "with no runner, the coin counts from the track's origin";
}

// The camera keeps the object it follows from frame to frame; when that object is destroyed
// by anything other than the runner's own teardown, the camera stays where it is.
TEST_F(GoneObjectsTest, TheCameraStopsFollowingAnObjectThatIsGone) {
    auto* camera = GameObject::Create("Main Camera")->AddComponent<CameraController>();
    auto* runner = GameObject::Create("Runner");
    runner->transform().SetPosition({5, 0, 0});
    Modules::mainCharacter = runner;
    camera->CallStart();
    for (int i = 0; i < 30 && !camera->mesStartFollow; ++i) Frame();
    ASSERT_TRUE(camera->mesStartFollow);
    Frame();
    EXPECT_GT(camera->transform().position().x, 0.f) << "on its way after the runner";

    GameObject::Destroy(runner);
    Frame();
    const Vec3 left = camera->transform().position();
    EXPECT_NONFATAL_FAILURE(Frame(), "GameObject 'Runner' was used after");
    EXPECT_EQ(camera->transform().position(), left);
}

}  // namespace
}  // namespace zarvel
