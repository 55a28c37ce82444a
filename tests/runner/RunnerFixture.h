/*
 * Gives runner tests a small engine world that they move on by hand, one fixed frame at a time.
 * SetUp prepares the layers, physics, catalogue, floor and camera; SpawnRunner then adds a
 * character, lets it settle and starts its run, after which Frames and FramesUntil advance the
 * game. Much of the state sits in the static Modules and the engine singleton, so TearDown resets
 * them to keep one test from leaking into the next. A derived fixture calls this SetUp before
 * adding its own objects.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Prefab.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "run/CameraController.h"
#include "run/CharacterCatalogue.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "state/Modules.h"

namespace zarvel::test {

// A runner from the real catalogue on a long floor of the track's ground layer, with the
// real physics and the main camera.
class RunnerTest : public ::testing::Test {
public:
    static constexpr int kTerrain = 8, kBarrier = 9, kHero = 10;
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        platform::Layers::Define(kTerrain, "MCG-Terrain");
        platform::Layers::Define(kBarrier, "MCG-Barrier");
        platform::Layers::Define(kHero, "MCG-Hero");
        platform::Engine::Get().AddSystem<platform::PhysicsWorld>();
        Modules::ResetToDefaults();
        Modules::gameGuide = "NO";
        platform::Random::InitState(7);
        std::string err;
        ASSERT_TRUE(catalogue.Load(err)) << err;
        // The box is 1 high and centred at y -0.5, so its top lies at y 0, just under the runner's
        // starting height of 0.05. It reaches from z -200 to 200.
        floor = Floor("Floor", {0, -0.5f, 0}, {30, 1, 400});
        camera = platform::GameObject::Create("MainCamera")->AddComponent<CameraController>();
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::Time::Reset();
        Modules::ResetToDefaults();
    }

    static platform::GameObject* Floor(const std::string& name, platform::Vec3 pos,
                                       platform::Vec3 size) {
        auto* go = platform::GameObject::Create(name);
        go->SetLayer(kTerrain);
        go->transform().SetPosition(pos);
        go->AddComponent<platform::BoxCollider>()->SetSize(size);
        return go;
    }

    // The playable runner, standing in lane 0 and started as a run starts.
    HeroController* SpawnRunner(const std::string& id = "001") {
        const auto* ch = catalogue.Find(id);
        EXPECT_NE(ch, nullptr);
        auto* go = platform::Instantiate(ch->prefab, nullptr, {0, 0.05f, 0});
        Modules::mainCharacter = go;
        Frames(30);  // settles on the floor
        Modules::statusGame = StatusGame::play;
        auto* hero = go->GetComponent<HeroController>();
        hero->SetupShowMenu(0);
        hero->ReStart();
        Frames(10);
        return hero;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) platform::Engine::Get().Frame(kFrame);
    }
    // Frames until done() holds, at most max; the number run.
    template <class F>
    static int FramesUntil(F done, int max = 600) {
        // The condition is tested before each frame, so 0 means it already held. A result of max
        // means it was not seen to hold; this includes the case where the last frame made it true.
        for (int i = 0; i < max; ++i) {
            if (done()) return i;
            platform::Engine::Get().Frame(kFrame);
        }
        return max;
    }

    CharacterCatalogue catalogue;
    platform::GameObject* floor = nullptr;
    CameraController* camera = nullptr;
};

}  // namespace zarvel::test
