// One physics step of a running game: the whole track (600 boxes, 80 coin triggers) slides
// towards the runner, which rests on the floor as a dynamic body, plus the runner's ten
// probe rays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/BenchMode.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace zarvel::platform {
namespace {

// The floor counts as one of a segment's 100 boxes, so six segments make 600 boxes over 600 units
// of track.
constexpr int kSegments = 6;
constexpr int kBoxesPerSegment = 100;
constexpr int kTriggers = 80;
constexpr float kSegmentLength = 100;
constexpr float kTrackSpeed = 15;  // units per second

struct Track {
    std::vector<GameObject*> segments;
    GameObject* runner = nullptr;
};

// Lays the segments end to end along z from 0, each with its own floor, boxes and coins as
// children, so moving a segment's transform carries everything on it. The layers are named first
// because CastProbes looks its masks up by those names.
Track Build() {
    constexpr int kTerrain = 8, kBarrier = 9, kHero = 10;
    Layers::Define(kTerrain, "MCG-Terrain");
    Layers::Define(kBarrier, "MCG-Barrier");
    Layers::Define(kHero, "MCG-Hero");
    Engine::Get().AddSystem<PhysicsWorld>();
    Track t;
    int triggers = 0;
    for (int s = 0; s < kSegments; ++s) {
        auto* seg = GameObject::Create("Segment");
        seg->transform().SetPosition({0, 0, s * kSegmentLength});
        t.segments.push_back(seg);
        auto* floor = GameObject::Create("Floor", &seg->transform());
        floor->SetLayer(kTerrain);
        // Centred half a unit down with a height of 1, the floor has its top face at y = 0.
        floor->transform().SetLocalPosition({0, -0.5f, kSegmentLength / 2});
        floor->AddComponent<BoxCollider>()->SetSize({8, 1, kSegmentLength});
        // Starts at 1 because the floor already took one place: 99 boxes follow, 33 of them
        // barriers (multiples of 3) and 66 buildings.
        for (int i = 1; i < kBoxesPerSegment; ++i) {
            // Buildings and fences beside the lanes, trains and barriers in the outer lanes.
            auto* b = GameObject::Create("Box", &seg->transform());
            bool building = i % 3 != 0;
            b->SetLayer(building ? kTerrain : kBarrier);
            float side = i % 2 ? -1.f : 1.f;
            float z = float(i) / kBoxesPerSegment * kSegmentLength;
            if (building) {
                // Centres lie 6 to 9 units out and the boxes are 3 wide, so the nearest face is at
                // 4.5, clear of the floor's edge at 4.
                b->transform().SetLocalPosition({side * (6 + i % 4), 2, z});
                b->AddComponent<BoxCollider>()->SetSize({3, 4 + i % 5, 2});
            } else {
                b->transform().SetLocalPosition({side * 2.5f, 1, z});
                b->AddComponent<BoxCollider>()->SetSize({1.5f, 2, 1});
            }
        }
        // Spreads the remainder over the first segments: 80 over 6 gives 13 each with 2 left, so
        // two segments get 14 and four get 13, 80 in all.
        int here = kTriggers / kSegments + (s < kTriggers % kSegments ? 1 : 0);
        for (int i = 0; i < here; ++i, ++triggers) {
            auto* coin = GameObject::Create("Coin", &seg->transform());
            // The half step centres the coins in equal slots: with 14 in a segment they stand
            // about 7.14 apart, the first at about 3.57.
            coin->transform().SetLocalPosition({0, 1, (i + 0.5f) * kSegmentLength / here});
            auto* c = coin->AddComponent<SphereCollider>();
            c->SetRadius(0.4f);
            c->SetTrigger(true);
        }
    }
    t.runner = GameObject::Create("Runner");
    t.runner->SetLayer(kHero);
    t.runner->transform().SetPosition({0, 1, 0});
    // The collider sits on a child while the body is on the parent, so the scale shapes the box
    // without touching the runner's own transform.
    auto* col = GameObject::Create("RunnerCollider", &t.runner->transform());
    col->transform().SetLocalScale({0.6f, 2, 0.6f});
    col->AddComponent<BoxCollider>();
    auto* rb = t.runner->AddComponent<Rigidbody>();
    // Without this, contacts could tip the runner over and change what is measured.
    rb->SetFreezeRotation(true);
    return t;
}

// Call once before each fixed step. Wrapping adds the full track length instead of setting a
// position, so the overshoot survives and the segments stay evenly spaced: -100.2 becomes 499.8.
void MoveTrack(Track& t) {
    float dz = kTrackSpeed * Time::fixedDeltaTime;
    for (auto* seg : t.segments) {
        Vec3 p = seg->transform().position();
        p.z -= dz;
        // The streaming recycles a segment that is fully behind the runner.
        if (p.z < -kSegmentLength) p.z += kSegments * kSegmentLength;
        seg->transform().SetPosition(p);
    }
}

// Casts ten rays, six for the ground and four single ones, and returns how many hit. The count
// gives the caller a result to keep alive.
int CastProbes(const Track& t) {
    Vec3 origin = t.runner->transform().position() + Vec3(0, 0.5f, 0);
    uint32_t terrain = Layers::GetMask({"MCG-Terrain"});
    uint32_t solid = Layers::GetMask({"MCG-Terrain", "MCG-Barrier"});
    int hits = 0;
    RaycastHit hit;
    // All six are cast whatever the earlier ones hit, so the cost stays the same each step. The
    // origins go down from 0.5 above the runner's position to the position itself.
    for (int i = 0; i < 6; ++i)  // ground probe, restarted below non-ground hits
        hits += Physics::Raycast(origin - Vec3(0, 0.1f * i, 0), {0, -1, 0}, hit, Physics::kInfinity,
                                 terrain, QueryTriggers::Ignore);
    hits += Physics::Raycast(origin, {0, 1, 0}, hit, Physics::kInfinity, solid);  // ceiling
    hits += Physics::Raycast(origin, {0, -1, 0}, hit, 5.5f, solid);               // near ground
    // Three units reach a barrier beside the runner, whose near face is 1.75 from the centre line,
    // but not the buildings, which begin at 4.5.
    hits += Physics::Raycast(origin, {-1, 0, 0}, hit, 3, solid);
    hits += Physics::Raycast(origin, {1, 0, 0}, hit, 3, solid);
    return hits;
}

void BM_PhysicsStep(benchmark::State& state) {
    Track t = Build();
    auto& engine = Engine::Get();
    auto* world = PhysicsWorld::Current();
    for (int i = 0; i < 200; ++i) {  // land and settle
        MoveTrack(t);
        engine.FixedStepOnly();
    }
    double step = 0, bullet = 0, rays = 0;
    int hits = 0;
    for (auto _ : state) {
        MoveTrack(t);
        engine.FixedStepOnly();
        auto r0 = std::chrono::steady_clock::now();
        hits += CastProbes(t);
        rays += std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        step += world->lastStep().stepSeconds;
        bullet += world->lastStep().bulletSeconds;
    }
    benchmark::DoNotOptimize(hits);
    double n = double(state.iterations());
    state.counters["fixedstep_us"] = step / n * 1e6;
    state.counters["bullet_us"] = bullet / n * 1e6;
    state.counters["bullet_share_pct"] = step > 0 ? bullet / step * 100 : 0;
    state.counters["rays_us"] = rays / n * 1e6;
    state.counters["runner_y"] = t.runner->transform().position().y;
    Engine::Shutdown();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(zarvel::bench::MinTime(1.0));

}  // namespace
}  // namespace zarvel::platform
