// One frame of a run: the runner from the catalogue running, changing lanes and jumping
// over a floor of 600 colliders streaming toward it, with the chaser, the camera and the
// physics steps of that frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchMode.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "run/CameraController.h"
#include "run/CharacterCatalogue.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "state/Modules.h"

namespace zarvel {
namespace {

using platform::GameObject;
using platform::Vec3;

constexpr int kSegments = 6;
constexpr int kCollidersPerSegment = 100;
constexpr float kSegmentLength = 60;
constexpr float kTrackSpeed = 30;  // units per second

// Slides the segments toward the runner after everything else, and puts the rearmost
// one back in front, as the streaming does.
struct Track : platform::Behaviour {
    std::vector<GameObject*> segments;
    void LateUpdate() override {
        for (GameObject* s : segments)
            s->transform().Translate({0, 0, -kTrackSpeed * platform::Time::deltaTime});
        for (GameObject* s : segments)
            if (s->transform().position().z < -kSegmentLength * 1.5f)
                s->transform().Translate({0, 0, kSegments * kSegmentLength});
    }
};

void BuildTrack(int terrain, int barrier) {
    auto* track = GameObject::Create("Track")->AddComponent<Track>();
    for (int s = 0; s < kSegments; ++s) {
        auto* seg = GameObject::Create("Segment", &track->transform());
        seg->transform().SetPosition({0, 0, (s - 1) * kSegmentLength});
        track->segments.push_back(seg);
        // The floor in short pieces, so the runner keeps stepping from one to the next.
        for (int i = 0; i < 10; ++i) {
            auto* f = GameObject::Create("Floor", &seg->transform());
            f->SetLayer(terrain);
            f->transform().SetLocalPosition({0, -0.5f, (i + 0.5f) * kSegmentLength / 10});
            f->AddComponent<platform::BoxCollider>()->SetSize({16, 1, kSegmentLength / 10});
        }
        for (int i = 10; i < kCollidersPerSegment; ++i) {
            // Kerbs, walls and buildings beside the lanes.
            auto* b = GameObject::Create("Side", &seg->transform());
            bool building = i % 3 != 0;
            b->SetLayer(building ? terrain : barrier);
            float side = i % 2 ? -1.f : 1.f;
            float z = float(i) / kCollidersPerSegment * kSegmentLength;
            b->transform().SetLocalPosition({side * (building ? 14.f + i % 4 : 9.5f), 2, z});
            b->AddComponent<platform::BoxCollider>()->SetSize({building ? 3.f : 1.f, 4, 2});
        }
    }
}

void BM_RunnerFrame(benchmark::State& state) {
    platform::Log::Get().set_level(spdlog::level::warn);
    const int terrain = 8, barrier = 9, hero = 10;
    platform::Layers::Define(terrain, "MCG-Terrain");
    platform::Layers::Define(barrier, "MCG-Barrier");
    platform::Layers::Define(hero, "MCG-Hero");
    auto& engine = platform::Engine::Get();
    engine.AddSystem<platform::PhysicsWorld>();
    Modules::ResetToDefaults();
    Modules::gameGuide = "NO";
    CharacterCatalogue catalogue;
    std::string err;
    if (!catalogue.Load(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    BuildTrack(terrain, barrier);
    auto* cam = GameObject::Create("MainCamera")->AddComponent<CameraController>();
    GameObject* runner =
        platform::Instantiate(catalogue.Find("001")->prefab, nullptr, {0, 0.05f, 0});
    Modules::mainCharacter = runner;
    auto* enemy = platform::Instantiate(catalogue.chaser(), nullptr, {0, 0, -7})
                      ->GetComponent<EnemyController>();
    for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
    Modules::statusGame = StatusGame::play;
    auto* heroCtl = runner->GetComponent<HeroController>();
    heroCtl->SetupShowMenu(0);
    heroCtl->ReStart();
    enemy->ReStart(false);
    cam->CallStart();

    static constexpr int kLanes[] = {-1, 0, 1, 0};
    long frame = 0;
    int lane = 0;
    for (auto _ : state) {
        // A gesture every half second: lane changes, and a jump every third.
        if (frame % 30 == 0) {
            int target = kLanes[(frame / 30) % 4];
            if ((frame / 30) % 3 == 2)
                heroCtl->MoveUp(true);
            else if (target < lane)
                heroCtl->MoveLeft(true);
            else if (target > lane)
                heroCtl->MoveRight(true);
            lane = heroCtl->numberLaneNew;
        }
        engine.Frame(1.0 / 60);
        ++frame;
    }
    state.counters["stillPlaying"] = Modules::statusGame == StatusGame::play ? 1 : 0;
    platform::Engine::Shutdown();
    platform::Time::Reset();
}
BENCHMARK(BM_RunnerFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(zarvel::bench::Iterations(3000));

// What a frame pays to reach the scene objects it keeps (the registry's, the camera's
// followed runner): as many references as the registry holds, each reached through a raw
// pointer (argument 0) or through a handle that checks its object still lives (1).
void BM_KeptReferenceAccess(benchmark::State& state) {
    constexpr int kReferences = 64;
    const bool handles = state.range(0) != 0;
    std::vector<GameObject*> raw;
    std::vector<platform::Handle<GameObject>> checked;
    for (int i = 0; i < kReferences; ++i) {
        auto* go = GameObject::Create("Kept");
        go->SetLayer(i % 32);
        raw.push_back(go);
        checked.emplace_back(go);
    }
    for (auto _ : state) {
        int sum = 0;
        if (handles) {
            for (const auto& h : checked)
                if (GameObject* go = h.get()) sum += go->layer();
        } else {
            for (GameObject* go : raw)
                if (go) sum += go->layer();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(handles ? "handle" : "raw pointer");
    state.SetItemsProcessed(state.iterations() * kReferences);
    platform::Engine::Shutdown();
}
BENCHMARK(BM_KeptReferenceAccess)->Arg(0)->Arg(1)->Iterations(zarvel::bench::Iterations(200000));

}  // namespace
}  // namespace zarvel
