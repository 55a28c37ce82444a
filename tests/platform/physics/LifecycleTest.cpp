#include <random>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsFixture.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

using LifecycleTest = PhysicsTest;

// A pickup that hides itself when the runner enters it, as coins do.
struct HideOnEnter : Behaviour {
    int taken = 0;
    // Switches its own object off while physics is still delivering the callbacks of this step, so
    // the runner's callback for the same pair has to survive the change.
    void OnTriggerEnter(Collider*) override {
        ++taken;
        gameObject()->SetActive(false);
    }
};

TEST_F(LifecycleTest, PickupHiddenInItsOwnCallbackIsTakenOnceAndAgainWhenShownAgain) {
    GameObject* runner = Box("Runner", {0, 1, 0}, {0.6f, 2, 0.6f}, kHero);
    Body(runner, false);
    auto* log = runner->AddComponent<Recorder>();
    GameObject* coin = Sphere("Coin", {0, 1, 3}, 0.4f);
    coin->GetComponent<Collider>()->SetTrigger(true);
    auto* pickup = coin->AddComponent<HideOnEnter>();
    for (int i = 0; i < 30; ++i) {
        coin->transform().Translate({0, 0, -0.25f});
        Steps(1);
    }
    EXPECT_EQ(pickup->taken, 1);
    EXPECT_FALSE(coin->activeSelf());
    // The runner heard the enter in the same step, and the exit at the next one.
    EXPECT_EQ(log->triggerEnters, 1);
    // The coin leaves by being hidden, not by moving away, and the runner must still get its exit.
    EXPECT_EQ(log->triggerExits, 1);
    // Recycled by the track: shown again in front of the runner.
    coin->transform().SetPosition({0, 1, 3});
    // The loop kept moving the hidden coin past the runner, so it is put back in front before it
    // is shown. It then rejoins the world clear of the runner, and the second pass gives a new
    // enter.
    coin->SetActive(true);
    for (int i = 0; i < 30; ++i) {
        coin->transform().Translate({0, 0, -0.25f});
        Steps(1);
    }
    EXPECT_EQ(pickup->taken, 2);
    EXPECT_EQ(log->triggerEnters, 2);
}

TEST_F(LifecycleTest, CallbacksOfOneStepFollowTheOrderCollidersJoinedIn) {
    // Made in one order, joining in the reverse one: memory order must not decide.
    std::vector<GameObject*> coins;
    for (int i = 0; i < 8; ++i) {
        auto* g = GameObject::Create(std::to_string(i));
        // Inactive before the collider is added, so that creation does not fix the joining order.
        g->SetActive(false);
        g->transform().SetPosition({0, 0, 5});
        g->AddComponent<SphereCollider>()->SetTrigger(true);
        coins.push_back(g);
    }
    // Joining happens here, from coin 7 down to coin 0.
    for (int i = 7; i >= 0; --i) coins[size_t(i)]->SetActive(true);
    GameObject* runner = Box("Runner", {0, 0, 0}, {1, 1, 1}, kHero);
    // Kinematic, so the runner goes where its transform is put.
    Body(runner, false)->SetKinematic(true);
    auto* log = runner->AddComponent<Recorder>();
    // One step with the runner five units away, so no enter is logged before the jump.
    Steps(1);
    // A single jump onto the shared spot makes all eight enters fall into one step, where their
    // order can be compared.
    runner->transform().SetPosition({0, 0, 5});
    Steps(1);
    std::vector<std::string> expected;
    // The names are the creation indices, so the log must read "trigger enter 7" first and
    // "trigger enter 0" last.
    for (int i = 7; i >= 0; --i) expected.push_back("trigger enter " + std::to_string(i));
    EXPECT_EQ(log->log, expected);
}

// Random changes while a runner moves through a field of colliders. Without destruction,
// every enter the runner hears is matched by an exit once everything is put away.
TEST_F(LifecycleTest, EveryEnterIsMatchedByAnExitThroughRandomChanges) {
    // The rigidbody and the Recorder sit on the root while the capsule sits on a child, so the
    // counts also cover events passed up from a child collider.
    GameObject* runner = GameObject::Create("Runner");
    runner->SetLayer(kHero);
    auto* body = GameObject::Create("Body", &runner->transform());
    body->AddComponent<CapsuleCollider>()->SetHeight(2);
    auto* rb = Body(runner, false);
    auto* log = runner->AddComponent<Recorder>();
    // A fixed seed repeats the same run each time, so a failure can be replayed.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<GameObject*> field;
    auto* track = GameObject::Create("Track");
    // Odd indices make barrier boxes and even ones terrain spheres. Every third is a trigger,
    // which gives 20 of the 60, ten of each shape.
    for (int i = 0; i < 60; ++i) {
        GameObject* g = i % 2 ? Box("B", {3 * u(rng), u(rng), 10 * u(rng)}, {1, 1, 1}, kBarrier)
                              : Sphere("S", {3 * u(rng), u(rng), 10 * u(rng)}, 0.5f, kTerrain);
        g->transform().SetParent(&track->transform());
        if (i % 3 == 0) g->GetComponent<Collider>()->SetTrigger(true);
        field.push_back(g);
    }
    for (int step = 0; step < 600; ++step) {
        rb->SetVelocity({u(rng) * 4, u(rng) * 4, u(rng) * 4});
        // The field reaches 10 units either way in z. The runner is sent back to the middle before
        // it can leave, which also ends contacts by teleport.
        if (runner->transform().position().z > 8 || runner->transform().position().z < -8)
            runner->transform().SetPosition({0, 0, 0});
        track->transform().Translate({0, 0, 0.02f * u(rng)});
        GameObject* g = field[size_t(rng() % field.size())];
        Collider* c = g->GetComponent<Collider>();
        // One random change to one random object before each step. Cases 0 to 5 alter a field
        // object's state, kind, size, layer or parent, and case 6 resizes the runner's own
        // collider.
        switch (rng() % 7) {
            case 0:
                g->SetActive(!g->activeSelf());
                break;
            case 1:
                c->SetEnabled(!c->enabled());
                break;
            case 2:
                // Can flip a collider in the middle of a contact. Collisions and triggers are
                // counted apart at the end, so a contact must exit as the kind it entered as.
                c->SetTrigger(!c->isTrigger());
                break;
            case 3:
                // Gives a uniform scale from 0.5 to 2.
                g->transform().SetLocalScale(Vec3(0.5f + 1.5f * std::abs(u(rng))));
                break;
            case 4:
                g->SetLayer(g->layer() == kBarrier ? kTerrain : kBarrier);
                break;
            case 5:
                g->transform().SetParent(rng() % 2 ? nullptr : &track->transform());
                break;
            case 6:
                body->transform().SetLocalScale({1, 0.5f + std::abs(u(rng)), 1});
                break;
        }
        // The pair of layers is ignored for the 100 steps 300 to 399, so contacts can end and
        // begin again through the layer rules alone.
        if (step == 300) Physics::IgnoreLayerCollision(kHero, kTerrain);
        if (step == 400) Physics::IgnoreLayerCollision(kHero, kTerrain, false);
        Steps(1);
    }
    // Without this, a run that touched almost nothing would pass the equalities below.
    EXPECT_GT(log->collisionEnters + log->triggerEnters, 10);  // the field was busy
    for (GameObject* g : field) g->SetActive(false);
    // Exits are delivered by a step, so one more must run after the field is hidden.
    Steps(1);
    EXPECT_EQ(log->collisionEnters, log->collisionExits);
    EXPECT_EQ(log->triggerEnters, log->triggerExits);
}

// Destruction in every order, with contacts alive: the contacts of what went away vanish
// (no callback reaches or names a destroyed object, no pair is left touching it), what
// stood on a destroyed floor falls, and the world is torn down with contacts still alive.
// The sanitiser build also catches dangling bookkeeping.
TEST_F(LifecycleTest, DestroyingTouchingObjectsInAnyOrderIsSafe) {
    struct Case {
        const char* what;
        int pairsAfter;     // pairs still touching once the world has settled
        bool runnerFalls;   // its floor went away under it
        bool runnerHears;   // the runner's behaviour is still there to hear anything
    } cases[] = {
        {"the runner", 0, false, false},
        {"the floor and the coin", 0, true, true},
        {"the runner's body and collider", 0, false, true},
        {"the floor under a hidden runner", 0, false, true},
    };
    for (int order = 0; order < 4; ++order) {
        const Case& c = cases[order];
        SCOPED_TRACE(c.what);
        GameObject* floor = Box("Floor", {0, 0, 0}, {4, 1, 4});
        auto* floorLog = floor->AddComponent<Recorder>();
        GameObject* coin = Sphere("Coin", {0, 1.2f, 0}, 0.5f);
        coin->GetComponent<Collider>()->SetTrigger(true);
        auto* coinLog = coin->AddComponent<Recorder>();
        GameObject* runner = GameObject::Create("Runner");
        runner->transform().SetPosition({0, 1.1f, 0});
        auto* child = GameObject::Create("Collider", &runner->transform());
        child->AddComponent<BoxCollider>();
        auto* rb = Body(runner);
        auto* log = runner->AddComponent<Recorder>();
        Steps(30);  // landed
        ASSERT_EQ(log->collisionEnters, 1) << "standing on the floor";
        ASSERT_EQ(log->triggerEnters, 1) << "inside the coin";
        ASSERT_GE(Engine::Get().GetSystem<PhysicsWorld>()->lastStep().touchingPairs, 2);
        const float y = runner->transform().position().y;
        const auto heardBefore = log->log.size();
        const auto floorBefore = floorLog->log.size(), coinBefore = coinLog->log.size();
        switch (order) {
            case 0:
                GameObject::Destroy(runner);
                break;
            case 1:
                GameObject::Destroy(floor), GameObject::Destroy(coin);
                break;
            case 2:
                GameObject::Destroy(rb), GameObject::Destroy(child);
                break;
            case 3:
                runner->SetActive(false), GameObject::Destroy(floor);
                break;
        }
        Engine::Get().Frame(1.0 / 60);
        Steps(30);
        EXPECT_EQ(Engine::Get().GetSystem<PhysicsWorld>()->lastStep().touchingPairs,
                  c.pairsAfter);
        if (c.runnerHears) {
            // Whatever the runner heard afterwards names only objects that are still there.
            for (size_t i = heardBefore; i < log->log.size(); ++i)
                EXPECT_EQ(log->log[i].find("Floor"), std::string::npos) << log->log[i];
            if (order == 1 || order == 2) {
                EXPECT_EQ(log->log.size(), heardBefore);
            }
            if (c.runnerFalls)
                EXPECT_LT(runner->transform().position().y, y - 1) << "nothing holds it up";
            else
                EXPECT_NEAR(runner->transform().position().y, y, 0.05f);
        }
        // The survivors hear nothing of the destroyed runner.
        if (order == 0) {
            EXPECT_EQ(floorLog->log.size(), floorBefore);
            EXPECT_EQ(coinLog->log.size(), coinBefore);
        }
        Engine::Shutdown();  // with whatever is left still touching
        Engine::Get().AddSystem<PhysicsWorld>();
    }
}

}  // namespace
}  // namespace zarvel::test
