/*
 * Checks how a rigidbody moves its object: forces, gravity, kinematic motion, sleep, teleports,
 * removal, interpolation and refused input. Most tests advance fixed steps directly. The
 * interpolation test drives whole engine frames instead, since the drawn pose depends on the time
 * left over between steps. A fixed step lasts 0.02 seconds, and the expected positions follow from
 * that.
 */
#include "platform/physics/PhysicsFixture.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, VelocityChangeIgnoresMassAndImpulseDoesNot) {
    for (float mass : {1.f, 10.f}) {
        auto* go = Sphere("Ball", {0, 0, 0}, 0.5f);
        auto* rb = Body(go, false);
        rb->SetMass(mass);
        rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
        // Read before any step, so both kinds of force must change the velocity at once. The
        // impulse is divided by mass: 2 / 1 = 2 in the first round and 2 / 10 = 0.2 in the second.
        EXPECT_NEAR(rb->velocity().y, 5.f, 1e-4f);
        rb->AddForce({2, 0, 0}, ForceMode::Impulse);
        EXPECT_NEAR(rb->velocity().x, 2.f / mass, 1e-4f);
        Steps(10);
        // 5 units a second over ten steps of 0.02 seconds is 1 unit.
        EXPECT_NEAR(go->transform().position().y, 5.f * 10 * Time::fixedDeltaTime, 1e-3f);
        GameObject::Destroy(go);
        // The frame clears the destroyed ball, or the next one would be created in the same area
        // with the old one still around.
        Engine::Get().Frame(0);
    }
}

TEST_F(RigidbodyTest, GravityAndKinematicDecideWhetherItFalls) {
    auto* falls = Body(Sphere("Falls", {0, 10, 0}, 0.5f));
    auto* floats = Body(Sphere("Floats", {3, 10, 0}, 0.5f), false);
    auto* kinematic = Body(Sphere("Kinematic", {6, 10, 0}, 0.5f));
    kinematic->SetKinematic(true);
    Steps(50);  // one second
    // The formula gives a fall of 4.905. Adding up motion step by step can differ by about 0.1,
    // hence the wide tolerance.
    EXPECT_NEAR(falls->transform().position().y, 10 - 0.5f * 9.81f, 0.3f);
    EXPECT_FLOAT_EQ(floats->transform().position().y, 10.f);
    EXPECT_FLOAT_EQ(kinematic->transform().position().y, 10.f);
    // Switching back to dynamic lets it fall from where it is.
    kinematic->SetKinematic(false);
    Steps(10);
    // 0.2 seconds of falling covers about 0.2 units, so 9.9 is passed with room to spare.
    EXPECT_LT(kinematic->transform().position().y, 9.9f);
}

TEST_F(RigidbodyTest, KinematicBodyMovedByItsTransformPushesADynamicOne) {
    auto* pusher = Box("Pusher", {-2, 0, 0}, {1, 1, 1});
    Body(pusher, false)->SetKinematic(true);
    auto* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    Body(ball, false);
    // The pusher's front face starts at x = -1.5 and the ball's near side is at -0.5, so they meet
    // after about ten of the 30 steps.
    for (int i = 0; i < 30; ++i) {
        pusher->transform().Translate({0.1f, 0, 0});
        Steps(1);
    }
    // The pusher ends exactly where its transform was sent, -2 + 30 * 0.1 = 1, so the ball does
    // not push it back.
    EXPECT_NEAR(pusher->transform().position().x, 1.f, 1e-4f);
    EXPECT_GT(ball->transform().position().x, 1.4f);
}

TEST_F(RigidbodyTest, SleepingBodyStaysUntilWokenUp) {
    auto* go = Sphere("Ball", {0, 5, 0}, 0.5f);
    auto* rb = Body(go);
    // The body falls asleep with a velocity and with gravity on. Staying put in both x and y shows
    // that neither acts on a sleeping body.
    rb->SetVelocity({1, 0, 0});
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    Steps(20);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FLOAT_EQ(go->transform().position().y, 5.f);
    EXPECT_FLOAT_EQ(go->transform().position().x, 0.f);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    Steps(20);
    // 0.4 seconds of falling is about 0.8 units, from 5 to roughly 4.2.
    EXPECT_LT(go->transform().position().y, 4.5f);
}

TEST_F(RigidbodyTest, MovingTheTransformTeleportsTheBody) {
    auto* go = Sphere("Ball", {0, 0, 0}, 0.5f);
    auto* rb = Body(go, false);
    rb->SetVelocity({0, 0, 1});
    Steps(5);
    // Five steps had carried the ball to about z = 0.1. The teleport resets that to 0, and the
    // next step adds 1 * 0.02.
    go->transform().SetPosition({7, 0, 0});
    Steps(1);
    EXPECT_FLOAT_EQ(go->transform().position().x, 7.f);
    EXPECT_NEAR(go->transform().position().z, 0.02f, 1e-4f);  // the velocity is kept
}

TEST_F(RigidbodyTest, RemovedBodyLeavesItsColliderStaticAndCallbacksGoToTheColliderOnly) {
    // A display copy of a character: the body goes, the collider stays where it is.
    auto* root = GameObject::Create("Copy");
    root->transform().SetPosition({0, 5, 0});
    auto* child = GameObject::Create("Collider", &root->transform());
    child->AddComponent<BoxCollider>();
    auto* rb = Body(root);
    auto* rootLog = root->AddComponent<Recorder>();
    auto* childLog = child->AddComponent<Recorder>();
    Steps(5);
    // Proves the body really moved the copy, so standing still later means something.
    ASSERT_LT(root->transform().position().y, 5.f);
    GameObject::Destroy(rb);
    // The frame completes the removal before the component lookups below.
    Engine::Get().Frame(0);
    EXPECT_EQ(root->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    // Taken after the body is gone, as the height the collider must keep.
    float y = root->transform().position().y;
    Steps(20);
    EXPECT_FLOAT_EQ(root->transform().position().y, y);

    // Still solid: a falling ball lands on it, and only the collider's object hears it.
    auto* ball = Sphere("Ball", {0, y + 2, 0}, 0.4f);
    Body(ball);
    Steps(60);
    // The ball has 1.1 units to fall and lands in under half of the 60 steps, so there is time for
    // a bounce or a lost contact to show up as a second enter.
    EXPECT_EQ(childLog->collisionEnters, 1);
    EXPECT_EQ(rootLog->collisionEnters, 0);
    // Half the box plus the ball's radius: 0.5 + 0.4 = 0.9.
    EXPECT_NEAR(ball->transform().position().y, y + 0.9f, 0.05f);
}

TEST_F(RigidbodyTest, InterpolatedBodyIsDrawnBetweenTheLastTwoSteps) {
    auto* smooth = Body(Sphere("Smooth", {0, 10, 0}, 0.5f));
    smooth->SetInterpolation(true);
    auto* plain = Body(Sphere("Plain", {3, 10, 0}, 0.5f));
    auto& engine = Engine::Get();
    engine.Frame(0.1);  // five steps, falling
    // A frame of a step and a half: the last step ran, half of the next is pending.
    engine.Frame(0.03);
    // The transform holds the drawn pose for the interpolated body and the simulated one for the
    // plain body. Both are falling, so a pose between the last two steps lies higher.
    float shown = smooth->transform().position().y;
    float simulated = plain->transform().position().y;
    EXPECT_GT(shown, simulated + 1e-3f);
    // Before the next steps the simulated pose is back, so both stay in lockstep.
    engine.Frame(0.01);
    engine.Frame(0.04);
    EXPECT_NEAR(smooth->velocity().y, plain->velocity().y, 1e-4f);
    smooth->SetInterpolation(false);
    engine.Frame(0.02);
    // With interpolation off, the next frame must show the simulated pose, so the two heights
    // match.
    EXPECT_FLOAT_EQ(smooth->transform().position().y, plain->transform().position().y);
}

TEST_F(RigidbodyTest, BadNumbersAreRefused) {
    auto* go = Sphere("Ball", {0, 0, 0}, 0.5f);
    auto* rb = Body(go, false);
    // A refused call leaves the body as it was: it stays at the origin and its mass stays
    // positive.
    rb->SetVelocity({std::nanf(""), 0, 0});
    rb->AddForce({0, INFINITY, 0}, ForceMode::VelocityChange);
    rb->SetMass(-3);
    Steps(3);
    EXPECT_FLOAT_EQ(go->transform().position().x, 0.f);
    EXPECT_FLOAT_EQ(go->transform().position().y, 0.f);
    EXPECT_GT(rb->mass(), 0.f);

    // A collider sent to NaN keeps its last good pose and the world keeps working.
    auto* wall = Box("Wall", {0, 0, 3}, {1, 1, 1});
    // This step gives the wall a good pose to fall back on before the NaN arrives.
    Steps(1);
    wall->transform().SetPosition({std::nanf(""), 0, 0});
    Steps(3);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, Layers::kAll, QueryTriggers::Include));
    // The ray starts inside the ball at the origin, yet the wall is the expected hit, so a
    // collider around the starting point is not reported.
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

}  // namespace
}  // namespace zarvel::test
