/*
 * A particle system is stepped by hand with fixed time steps, and its particle count, positions,
 * sizes and colours are compared with values worked out from its settings. The fixture silences
 * the system first, so a test sets the emission it wants, starts it with Play or Emit, and moves
 * time on with Run or Simulate. The last test instead lets engine frames drive a new system.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace zarvel::platform {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // A new system plays by itself, so it is stopped and its rate set to zero. Otherwise stray
    // particles would spoil the counts.
    void SetUp() override {
        Engine::Shutdown();
        ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
        ps->Stop();
        ps->startLifetime = {1, 1};
        ps->rateOverTime = 0;
    }
    void TearDown() override { Engine::Shutdown(); }
    void Run(float seconds, float dt = 0.05f) {
        // The small margin absorbs rounding in the summed steps, so 0.5 seconds at 0.05 gives 10
        // steps and not 11.
        for (float t = 0; t < seconds - 1e-4f; t += dt) ps->Simulate(dt);
    }
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticleSystemTest, RateAndBurstsEmitTheirCounts) {
    struct Case {
        float rate;
        std::vector<ParticleSystem::Burst> bursts;
        float seconds;
        int want;
    };
    // Rate and bursts add up: the last case gives 10 * 0.5 + 5 = 10. In the third, the burst at
    // 0.3 is not reached within 0.2 seconds.
    const Case cases[] = {
        {20, {}, 0.5f, 10},
        {0, {{0, 7}}, 0.2f, 7},
        {0, {{0.1f, 3}, {0.3f, 4}}, 0.2f, 3},
        {0, {{0.1f, 3}, {0.3f, 4}}, 0.4f, 7},
        {10, {{0, 5}}, 0.5f, 10},
    };
    for (const auto& c : cases) {
        ps->Clear();
        ps->rateOverTime = c.rate;
        ps->bursts = c.bursts;
        ps->duration = 1;
        // Longer than any run here, so the living particles equal the emitted ones.
        ps->startLifetime = {5, 5};
        ps->Play();
        Run(c.seconds);
        EXPECT_EQ(ps->particleCount(), c.want) << "rate " << c.rate << " for " << c.seconds;
    }
}

TEST_F(ParticleSystemTest, LoopingCyclesRepeatBursts) {
    ps->bursts = {{0, 2}};
    ps->duration = 0.5f;
    ps->looping = true;
    ps->startLifetime = {10, 10};
    ps->Play();
    Run(1.6f);  // cycles start at 0, 0.5, 1.0, 1.5
    // Four cycles of two particles, none of which has reached its 10 seconds.
    EXPECT_EQ(ps->particleCount(), 8);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, OneCycleEndsWhenItsLastParticleDies) {
    ps->bursts = {{0, 5}};
    ps->duration = 0.2f;
    ps->looping = false;
    ps->startLifetime = {0.5f, 0.5f};
    ps->Play();
    // The 0.2 second cycle is over but the particles live for 0.5, so the system still counts as
    // playing.
    Run(0.3f);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->particleCount(), 5);
    Run(0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLetsParticlesLiveOut) {
    ps->rateOverTime = 100;
    ps->Play();
    Run(0.2f);
    int n = ps->particleCount();
    EXPECT_GT(n, 10);
    ps->Stop();
    // After Stop the system is not playing even though particles remain, unlike a cycle that runs
    // out by itself.
    EXPECT_FALSE(ps->IsPlaying());
    Run(0.2f);
    EXPECT_LE(ps->particleCount(), n);
    EXPECT_GT(ps->particleCount(), 0);
    Run(1.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, ColourAndSizeBlendOverLife) {
    ps->startSize = {2, 2};
    ps->sizeOverLifetime = {1, 0};
    ps->startColor = ps->startColor2 = {1, 1, 1, 1};
    ps->colorOverLifetimeStart = {1, 0, 0, 1};
    ps->colorOverLifetimeEnd = {0, 0, 1, 0};
    ps->startSpeed = {3, 3};
    // No spread, so the direction is exact.
    ps->coneAngle = 0;
    ps->Emit(1);
    // Half of the one second life: size 2 * 0.5 = 1, red, blue and alpha half way, and 3 * 0.5 =
    // 1.5 units travelled.
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(ps->CurrentSize(p), 1.0f, 1e-4);
    Color c = ps->CurrentColor(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-4);
    EXPECT_NEAR(c.b, 0.5f, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
    EXPECT_NEAR(p.position.z, 1.5f, 1e-4);  // straight along the object's forward axis
}

TEST_F(ParticleSystemTest, SprayFollowsTheObjectsTurn) {
    struct Case {
        Vec3 euler;
        Vec3 direction;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}}, {{0, 90, 0}, {1, 0, 0}}, {{-90, 0, 0}, {0, 1, 0}}};
    for (const auto& c : cases) {
        ps->Clear();
        ps->transform().SetLocalEulerAngles(c.euler);
        ps->coneAngle = 0;
        ps->startSpeed = {2, 2};
        ps->Emit(1);
        ps->Simulate(1);
        ASSERT_EQ(ps->particleCount(), 0);  // lifetime 1: gone after a second
        // The second particle must outlive the step to be measured, 2 units along the expected
        // direction.
        ps->startLifetime = {5, 5};
        ps->Emit(1);
        ps->Simulate(1);
        ASSERT_EQ(ps->particleCount(), 1);
        EXPECT_NEAR(glm::length(ps->particles()[0].position - c.direction * 2.0f), 0, 1e-3)
            << c.euler.x << "," << c.euler.y;
        // Back to one second, since the next case expects its first particle to be gone after that
        // time.
        ps->startLifetime = {1, 1};
    }
}

TEST_F(ParticleSystemTest, NeverHoldsMoreThanItsMaximum) {
    ps->maxParticles = 30;
    ps->Emit(100);
    // The 70 particles over the limit are dropped.
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(ParticleSystemTest, PlaysOnAwakeAndAdvancesWithTheGameClock) {
    // This ends the engine that ps belongs to, so the test uses fx from here on.
    Engine::Shutdown();
    auto* fx = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    fx->rateOverTime = 60;
    EXPECT_TRUE(fx->IsPlaying());
    // 30 frames make half a second, and 60 per second gives 30 particles, give or take one for
    // rounding.
    for (int i = 0; i < 30; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_NEAR(fx->particleCount(), 30, 1);
}

}  // namespace
}  // namespace zarvel::platform
