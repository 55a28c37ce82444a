#include <algorithm>
#include <functional>
#include <tuple>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsFixture.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

using ContactTest = PhysicsTest;

// The pointers do not own the objects. A test that destroys the floor must read the body's side
// alone afterwards.
struct Landing {
    GameObject* floor;
    GameObject* body;
    Recorder* floorLog;
    Recorder* bodyLog;
};

// A 1 m box dropped from 2 m onto a long floor lying along z, as a track piece would.
Landing DropOnFloor() {
    Landing l;
    // The floor's top is at y 0.5 and the box is 1 high, so it comes to rest with its centre at y
    // 1.0, the height the tests compare with.
    l.floor = PhysicsTest::Box("Floor", {0, 0, 0}, {4, 1, 40}, PhysicsTest::kTerrain);
    l.body = PhysicsTest::Box("Runner", {0, 2.5f, 0}, {1, 1, 1}, PhysicsTest::kHero);
    PhysicsTest::Body(l.body);
    l.floorLog = l.floor->AddComponent<Recorder>();
    l.bodyLog = l.body->AddComponent<Recorder>();
    return l;
}

TEST_F(ContactTest, BodyFallingOnFloorRaisesOneEnterAndStaysOnIt) {
    Landing l = DropOnFloor();
    Steps(150);  // falls, lands, rests long enough to fall asleep
    EXPECT_EQ(l.bodyLog->collisionEnters, 1);
    EXPECT_EQ(l.bodyLog->collisionExits, 0);
    EXPECT_EQ(l.floorLog->collisionEnters, 1);
    EXPECT_EQ(l.bodyLog->lastOther, l.floor->GetComponent<Collider>());
    EXPECT_NEAR(l.body->transform().position().y, 1.0f, 0.05f);
}

// One way of ending a contact. `leave` runs before each step, not once, so it has to decide from
// the current state whether there is still something to do.
struct Leaving {
    const char* name;
    std::function<void(Landing&)> leave;
    int stepsPerMove;
};

// googletest finds this by argument-dependent lookup and prints the case name on failure instead
// of the bytes of the struct.
void PrintTo(const Leaving& c, std::ostream* os) {
    *os << c.name;
}

class LeavingFloor : public ContactTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingFloor, RaisesExactlyOneExit) {
    Landing l = DropOnFloor();
    Steps(150);
    ASSERT_EQ(l.bodyLog->collisionEnters, 1);
    for (int i = 0; i < 120; ++i) {
        GetParam().leave(l);
        Steps(1);
    }
    EXPECT_EQ(l.bodyLog->collisionExits, 1);
    EXPECT_EQ(l.floorLog->collisionExits, 1);
    // The counts alone do not give the order; first and last entry show that the exit closed the
    // contact.
    EXPECT_EQ(l.bodyLog->log.front(), "enter Floor");
    EXPECT_EQ(l.bodyLog->log.back(), "exit Floor");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingFloor,
    ::testing::Values(
        // The track slides the floor away under the runner, which then falls off its end.
        Leaving{"FloorMovesAway",
                [](Landing& l) {
                    l.floor->transform().Translate({0, 0, -0.4f});
                },
                1},
        // A jump: one upward velocity change, gravity brings it back down onto... nothing,
        // since the floor is moved aside while it is in the air.
        Leaving{"BodyJumps",
                [](Landing& l) {
                    auto* rb = l.body->GetComponent<Rigidbody>();
                    if (l.bodyLog->collisionExits == 0 && rb->velocity().y <= 0.01f)
                        rb->AddForce({0, 6, 0}, ForceMode::VelocityChange);
                    else if (l.bodyLog->collisionExits == 1)
                        l.floor->transform().SetPosition({0, -100, 0});
                },
                1}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The runner: a body on the root, its collider on a child scaled to the runner's size,
// so that the collider's local frame spans -0.5..0.5 on every axis.
struct Runner {
    GameObject* root;
    GameObject* collider;
    Recorder* rootLog;
    Recorder* colliderLog;
};

// The child's centre at y 1 and its height scale of 2 put the collider at world y 0 to 2, with the
// root at the feet. The box reaches 0.3 to either side in x and z. The capsule's height of 1 is in
// local units as well and becomes 2.
Runner MakeRunner(bool kinematic = false, bool capsule = false) {
    Runner r;
    r.root = GameObject::Create("Runner");
    r.root->SetLayer(PhysicsTest::kHero);
    r.collider = GameObject::Create("RunnerCollider", &r.root->transform());
    r.collider->transform().SetLocalPosition({0, 1, 0});
    r.collider->transform().SetLocalScale({0.6f, 2, 0.6f});
    if (capsule)
        r.collider->AddComponent<CapsuleCollider>()->SetHeight(1);
    else
        r.collider->AddComponent<BoxCollider>();
    auto* rb = PhysicsTest::Body(r.root, false);
    rb->SetKinematic(kinematic);
    r.rootLog = r.root->AddComponent<Recorder>();
    r.colliderLog = r.collider->AddComponent<Recorder>();
    return r;
}

enum class Side { Feet, Left, Right, Front };

// How the game reads a contact point: in the local frame of the runner's collider.
Side Classify(const Vec3& local) {
    // Feet must be tested first: a floor contact at the corner (-0.5, -0.5, 0.5) would otherwise
    // count as Left. The limit of -0.4 is the lowest tenth of the collider, world y below 0.2 for
    // a standing runner.
    if (local.y < -0.4f) return Side::Feet;
    // The middle band is narrow: 0.05 local is 3 cm in the world at a width scale of 0.6. A hit
    // inside it counts as Front.
    if (local.x < -0.05f) return Side::Left;
    if (local.x > 0.05f) return Side::Right;
    return Side::Front;
}

enum class Obstacle { Floor, Ball, Wall };

// One obstacle moving towards a resting runner. `stepMove` also serves as the direction the
// contact normal is checked against.
struct Approach {
    const char* name;
    Obstacle obstacle;
    bool capsule;  // the runner's collider
    Vec3 start;
    Vec3 stepMove;  // per physics step, as the track moves its pieces
    Side expected;
};

void PrintTo(const Approach& c, std::ostream* os) {
    *os << c.name;
}

class ContactSide : public ContactTest, public ::testing::WithParamInterface<Approach> {};

TEST_P(ContactSide, LocalContactPointTellsTheSide) {
    const Approach& a = GetParam();
    Runner r = MakeRunner(false, a.capsule);
    GameObject* other =
        a.obstacle == Obstacle::Floor  ? Box("Other", a.start, {4, 0.2f, 4}, kTerrain)
        : a.obstacle == Obstacle::Wall ? Box("Other", a.start, {3, 1, 0.5f}, kBarrier)
                                       : Sphere("Other", a.start, 0.3f, kBarrier);
    // Stops at the first contact, so the points read below belong to the moment of impact. The
    // ball from the left, for example, needs 24 steps of 0.1 to bring its surface from x -2.7 to
    // the runner's side at -0.3.
    for (int i = 0; i < 200 && r.rootLog->collisionEnters == 0; ++i) {
        other->transform().Translate(a.stepMove);
        Steps(1);
    }
    ASSERT_EQ(r.rootLog->collisionEnters, 1);
    // Both the collider's object and the object carrying the body hear of it.
    ASSERT_EQ(r.colliderLog->collisionEnters, 1);
    ASSERT_FALSE(r.rootLog->lastContacts.empty());
    const ContactPoint& p = r.rootLog->lastContacts.back();
    EXPECT_EQ(p.otherCollider, other->GetComponent<Collider>());
    EXPECT_EQ(p.thisCollider, r.collider->GetComponent<Collider>());
    // The inverse transform undoes the child's offset and scale too, which is why the same limits
    // in `Classify` fit a runner of any size.
    Vec3 local = r.collider->transform().InverseTransformPoint(p.point);
    // The streamed values print the local point when the side is wrong.
    EXPECT_EQ(Classify(local), a.expected) << local.x << " " << local.y << " " << local.z;
    // The normal pushes the runner away from what hit it.
    EXPECT_GT(glm::dot(p.normal, a.stepMove), 0.5f * glm::length(a.stepMove));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ContactSide,
    ::testing::Values(
        Approach{"Feet", Obstacle::Floor, false, {0, -1, 0}, {0, 0.05f, 0}, Side::Feet},
        Approach{"Left", Obstacle::Ball, false, {-3, 1, 0}, {0.1f, 0, 0}, Side::Left},
        Approach{"Right", Obstacle::Ball, false, {3, 1, 0}, {-0.1f, 0, 0}, Side::Right},
        Approach{"Front", Obstacle::Ball, false, {0, 1, 6}, {0, 0, -0.25f}, Side::Front},
        // A capsule runner meets a wide barrier's face on its centre line.
        Approach{
            "FrontWallOnCapsule", Obstacle::Wall, true, {0, 1, 6}, {0, 0, -0.25f}, Side::Front},
        Approach{"FeetOnCapsule", Obstacle::Floor, true, {0, -1, 0}, {0, 0.05f, 0}, Side::Feet}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

struct Crossing {
    const char* name;
    bool kinematic;
};

void PrintTo(const Crossing& c, std::ostream* os) {
    *os << c.name;
}

class TriggerCrossing : public ContactTest, public ::testing::WithParamInterface<Crossing> {};

// The runner's half depth of 0.3 and the coin's radius of 0.4 make them overlap from z 3.3 to 4.7.
// At 0.2 per step, the check at i = 20 finds the runner at 4.2, in the middle of the coin.
TEST_P(TriggerCrossing, MovingBodyEntersOnceAndLeavesOnce) {
    Runner r = MakeRunner(GetParam().kinematic);
    GameObject* coin = Sphere("Coin", {0, 1, 4}, 0.4f);
    coin->GetComponent<Collider>()->SetTrigger(true);
    auto* coinLog = coin->AddComponent<Recorder>();
    auto* rb = r.root->GetComponent<Rigidbody>();
    for (int i = 0; i < 60; ++i) {
        // A kinematic body is moved through its transform. A dynamic one gets its velocity set
        // anew each step, so that nothing can slow it unnoticed.
        if (GetParam().kinematic)
            r.root->transform().Translate({0, 0, 0.2f});
        else
            rb->SetVelocity({0, 0, 10});
        Steps(1);
        if (i == 20) {
            EXPECT_EQ(r.rootLog->triggerEnters, 1);
            EXPECT_EQ(r.rootLog->triggerExits, 0);
        }
    }
    EXPECT_GT(r.root->transform().position().z, 8.f);  // went straight through
    EXPECT_NEAR(r.root->transform().position().x, 0.f, 1e-4f);
    EXPECT_EQ(r.rootLog->triggerEnters, 1);
    EXPECT_EQ(r.rootLog->triggerExits, 1);
    // A trigger must not also raise collision events, nor push the runner off its line.
    EXPECT_EQ(r.rootLog->collisionEnters, 0);
    EXPECT_EQ(r.colliderLog->triggerEnters, 1);
    EXPECT_EQ(r.rootLog->lastOther, coin->GetComponent<Collider>());
    EXPECT_EQ(coinLog->triggerEnters, 1);
    EXPECT_EQ(coinLog->lastOther, r.collider->GetComponent<Collider>());
}

INSTANTIATE_TEST_SUITE_P(Bodies, TriggerCrossing,
                         ::testing::Values(Crossing{"Dynamic", false}, Crossing{"Kinematic", true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ContactTest, OnlyRealOverlapsEnterNotNearMisses) {
    // Gates beside the capsule runner's path: one 1.2 cm clear of its side, one 1 cm into it.
    Runner r = MakeRunner(true, true);
    // The near face of this gate is at x 0.312 and the runner's side at 0.3. A trigger that fired
    // within a small margin around the shapes would report it.
    GameObject* clear = Box("Clear", {0.3f + 0.5f + 0.012f, 1, 3}, {1, 1, 1});
    // The near face is at x -0.29, so the overlap is 1 cm deep.
    GameObject* grazed = Box("Grazed", {-(0.3f + 0.5f - 0.01f), 1, 6}, {1, 1, 1});
    for (GameObject* g : {clear, grazed}) g->GetComponent<Collider>()->SetTrigger(true);
    for (int i = 0; i < 50; ++i) {
        r.root->transform().Translate({0, 0, 0.2f});
        Steps(1);
    }
    // Comparing the whole log rules out events from the clear gate as well as repeated ones from
    // the grazed one.
    EXPECT_EQ(r.rootLog->log,
              (std::vector<std::string>{"trigger enter Grazed", "trigger exit Grazed"}));
}

TEST_F(ContactTest, TriggerOnABodyMovesWithItAndNeverTouchesItsOwnBody) {
    Runner r = MakeRunner();
    auto* zone = GameObject::Create("Zone", &r.root->transform());
    // The zone's centre is the root's origin, at the runner's feet, and the runner's own collider
    // lies within its radius from the start.
    zone->AddComponent<SphereCollider>()->SetRadius(2);
    zone->GetComponent<Collider>()->SetTrigger(true);
    Box("Pillar", {0, 1, 6}, {1, 1, 1}, kBarrier);
    auto* rb = r.root->GetComponent<Rigidbody>();
    // 25 steps at 10 m/s reach z 5, at 0.02 s a step. The runner's box then ends at z 5.3, short
    // of the pillar's face at 5.5, so the enter can only come from the zone.
    for (int i = 0; i < 25; ++i) {
        rb->SetVelocity({0, 0, 10});
        Steps(1);
    }
    // At z 5 the zone reaches the pillar; the runner's own collider never counts.
    ASSERT_EQ(r.rootLog->triggerEnters, 1);
    EXPECT_EQ(r.rootLog->lastOther->gameObject()->name(), "Pillar");
    // The zone has no body of its own and belongs to the one on its parent. That shared body is
    // what makes its overlap with the runner's collider not count.
    EXPECT_EQ(zone->GetComponent<Collider>()->attachedRigidbody(), rb);
}

TEST_F(ContactTest, BodyWithTwoCollidersTellsWhichOneTouched) {
    auto* root = GameObject::Create("Runner");
    root->transform().SetPosition({0, 3, 0});
    auto* head = GameObject::Create("Head", &root->transform());
    head->transform().SetLocalPosition({0, 1.5f, 0});
    // Relative to the root, the head spans y 1.25 to 1.75 and the feet 0 to 0.5, which leaves a
    // gap between the two for telling them apart.
    head->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* feet = GameObject::Create("Feet", &root->transform());
    feet->transform().SetLocalPosition({0, 0.25f, 0});
    feet->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
    Body(root);
    auto* rootLog = root->AddComponent<Recorder>();
    auto* headLog = head->AddComponent<Recorder>();
    auto* feetLog = feet->AddComponent<Recorder>();
    // The floor's top is at y 0, so the root comes to rest at y 0 with the feet box on the ground.
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4}, kTerrain);
    Steps(100);
    ASSERT_EQ(rootLog->collisionEnters, 1);
    EXPECT_EQ(feetLog->collisionEnters, 1);
    EXPECT_EQ(headLog->collisionEnters, 0);
    // The body hears of contacts on both children, and `thisCollider` is what tells it which child
    // was hit.
    EXPECT_EQ(rootLog->lastContacts.back().thisCollider, feet->GetComponent<Collider>());
    EXPECT_NEAR(root->transform().position().y, 0, 0.05f);

    // A bar swept in at head height touches the head only.
    auto* bar = Box("Bar", {0, 1.5f, 5}, {4, 0.3f, 0.3f}, kBarrier);
    // The bar spans y 1.35 to 1.65, inside the head's range and clear of the feet. It meets the
    // head's face at z 0.25 after about 23 of the 40 steps.
    for (int i = 0; i < 40 && headLog->collisionEnters == 0; ++i) {
        bar->transform().Translate({0, 0, -0.2f});
        Steps(1);
    }
    EXPECT_EQ(headLog->collisionEnters, 1);
    EXPECT_EQ(feetLog->collisionEnters, 1);
    // One enter for the feet on the floor and one for the head on the bar: the root hears the sum
    // of its children.
    EXPECT_EQ(rootLog->collisionEnters, 2);
    EXPECT_EQ(rootLog->lastContacts.back().thisCollider, head->GetComponent<Collider>());
}

TEST_F(ContactTest, StaticCollidersNeverReportEachOther) {
    // The two boxes overlap from the start, and moving one each step keeps the pair changing.
    // Without a rigidbody on either side there is still no event.
    auto* a = Box("A", {0, 0, 0}, {2, 2, 2});
    Box("B", {0.5f, 0, 0}, {2, 2, 2});
    auto* log = a->AddComponent<Recorder>();
    for (int i = 0; i < 10; ++i) {
        a->transform().Translate({0.01f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(log->collisionEnters, 0);
}

TEST_F(ContactTest, StandaloneColliderRescaledAtRunTimeCollidesWithItsNewSize) {
    GameObject* ball = Sphere("Ball", {0, 0, 0}, 0.4f, kHero);
    Body(ball, false);
    auto* log = ball->AddComponent<Recorder>();
    // The wall spans x 1 to 2 and the ball reaches 0.4, so they start 0.6 apart.
    GameObject* wall = Box("Wall", {1.5f, 0, 0}, {1, 1, 1}, kBarrier);
    Steps(5);
    ASSERT_EQ(log->collisionEnters, 0);
    wall->transform().SetLocalScale({3, 1, 1});  // now spans x 0..3
    // Asked before the next step: the bounds must follow the new scale at once.
    EXPECT_TRUE(wall->GetComponent<Collider>()->bounds().Contains({0.1f, 0, 0}));
    Steps(2);
    EXPECT_EQ(log->collisionEnters, 1);
    // The size field counts as well as the scale.
    wall->transform().SetLocalScale({1, 1, 1});
    // The wall now spans x 1.25 to 1.75, clear of a ball at the origin.
    wall->GetComponent<BoxCollider>()->SetSize({0.5f, 1, 1});
    // The overlap may have pushed the ball, so position and velocity are both reset before the
    // exit is counted.
    ball->transform().SetPosition({0, 0, 0});
    ball->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
    Steps(2);
    EXPECT_EQ(log->collisionExits, 1);
}

TEST_F(ContactTest, RunnerColliderHalvedWhileRollingLeavesTheBarAboveIt) {
    // A kinematic runner still gets contacts from static colliders.
    Runner r = MakeRunner(true);
    Box("Bar", {0, 1.8f, 0}, {3, 0.2f, 0.5f}, kBarrier);  // y 1.7..1.9
    Steps(2);
    ASSERT_EQ(r.rootLog->collisionEnters, 1);
    // Scaling works about the centre, so halving alone would leave the collider at y 0.5 to 1.5.
    // Lowering the centre as well keeps the feet on the ground.
    r.collider->transform().SetLocalScale({0.6f, 1, 0.6f});
    r.collider->transform().SetLocalPosition({0, 0.5f, 0});  // now y 0..1
    EXPECT_FALSE(r.collider->GetComponent<Collider>()->bounds().Contains({0, 1.5f, 0}));
    Steps(2);
    EXPECT_EQ(r.rootLog->collisionExits, 1);
    // Standing up again under the bar is a new contact, so the enter count goes to 2 and does not
    // resume the old one.
    r.collider->transform().SetLocalScale({0.6f, 2, 0.6f});
    r.collider->transform().SetLocalPosition({0, 1, 0});
    Steps(2);
    EXPECT_EQ(r.rootLog->collisionEnters, 2);
}

// One way of taking the floor away during a contact, with the exits each side should hear. The
// counts differ by case, so they are part of the table.
struct Removal {
    const char* name;
    std::function<void(GameObject*)> remove;
    int bodyExits;   // what the body standing on it hears
    int floorExits;  // what the floor's own behaviours hear
    bool destroys;
};

void PrintTo(const Removal& c, std::ostream* os) {
    *os << c.name;
}

// A fixture for ending a contact by removal, where no object moves away from the other.
class DeactivatedMidContact : public ContactTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(DeactivatedMidContact, EndsAsDocumented) {
    Landing l = DropOnFloor();
    Steps(60);
    ASSERT_EQ(l.bodyLog->collisionEnters, 1);
    GetParam().remove(l.floor);
    Engine::Get().Frame(0);  // no step; lets a destruction go through
    Steps(3);
    EXPECT_EQ(l.bodyLog->collisionExits, GetParam().bodyExits);
    if (GetParam().destroys) {
        // Nothing holds the body up any more: it falls.
        Steps(30);
        EXPECT_LT(l.body->transform().position().y, 0.f);
    } else {
        // The floor's own count is read only in this branch, since a destroyed floor has no
        // recorder left to ask.
        EXPECT_EQ(l.floorLog->collisionExits, GetParam().floorExits);
        // Back again: a fresh contact, whatever happened in between.
        l.floor->SetActive(true);
        // Both switches are turned back on whichever case ran, so one path serves the two of them.
        l.floor->GetComponent<Collider>()->SetEnabled(true);
        // Set 0.2 above the rest height of 1.0, so that the box has to land again and raise a
        // second enter.
        l.body->transform().SetPosition({0, 1.2f, 0});
        Steps(30);
        EXPECT_EQ(l.bodyLog->collisionEnters, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DeactivatedMidContact,
    ::testing::Values(
        Removal{"ObjectDeactivated", [](GameObject* f) { f->SetActive(false); }, 1, 0, false},
        Removal{"ColliderDisabled",
                [](GameObject* f) { f->GetComponent<Collider>()->SetEnabled(false); }, 1, 1, false},
        Removal{"Destroyed", [](GameObject* f) { GameObject::Destroy(f); }, 0, 0, true}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(ContactTest, IgnoredLayersPassThroughEachOther) {
    Physics::IgnoreLayerCollision(kHero, kBarrier);
    // Asked with the layers in the opposite order, since the setting holds for the pair and not
    // for a direction.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kBarrier, kHero));
    Box("Barrier", {0, 0, 0}, {4, 1, 4}, kBarrier);
    Box("Terrain", {0, -5, 0}, {4, 1, 4}, kTerrain);
    GameObject* body = Box("Runner", {0, 2, 0}, {1, 1, 1}, kHero);
    Body(body);
    auto* log = body->AddComponent<Recorder>();
    Steps(150);
    // A single entry means that passing through the barrier left neither an enter nor an exit.
    ASSERT_EQ(log->log.size(), 1u);
    EXPECT_EQ(log->log[0], "enter Terrain");
    // The terrain's top is at y -4.5, and half the box adds 0.5.
    EXPECT_NEAR(body->transform().position().y, -4.f, 0.05f);

    // Changing the matrix back makes the pair collide again.
    Physics::IgnoreLayerCollision(kHero, kBarrier, false);
    // Dropped from above again, the box now stops on the barrier, whose top is at y 0.5, instead
    // of falling to the terrain.
    body->transform().SetPosition({0, 2, 0});
    Steps(100);
    EXPECT_NEAR(body->transform().position().y, 1.f, 0.05f);
}

TEST_F(ContactTest, LayerChangeTakesEffectAtTheNextStep) {
    // Set before anything touches, so the layer change further down is the one thing that differs
    // between resting and falling.
    Physics::IgnoreLayerCollision(kHero, kBarrier);
    GameObject* floor = Box("Floor", {0, 0, 0}, {4, 1, 4}, kTerrain);
    GameObject* body = Box("Runner", {0, 1.2f, 0}, {1, 1, 1}, kHero);
    Body(body);
    Steps(40);
    ASSERT_NEAR(body->transform().position().y, 1.f, 0.05f);
    // The box is resting on the floor at this moment, so the filter must be applied to a contact
    // that already exists, not just to new pairs.
    floor->SetLayer(kBarrier);
    Steps(40);
    EXPECT_LT(body->transform().position().y, 0.f);
}

// A flat square at y 0 made of two triangles, wound so that they face up: with half 5, the first
// has edges (10,0,10) and (10,0,0), whose cross product points along +y. A broken quad ends in
// index 7, while only positions 0 to 3 exist.
std::shared_ptr<MeshData> Quad(float half, bool broken) {
    auto m = std::make_shared<MeshData>();
    m->name = "quad";
    m->positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    m->indices = {0, 2, 1, 0, 3, 2};
    if (broken) m->indices.back() = 7;
    return m;
}

TEST_F(ContactTest, BodyLandsOnTriangleMeshAndABrokenMeshCollidesWithNothing) {
    // The sound mesh runs first and shows that the scene works, so the fall in the second pass can
    // be put down to the bad index.
    for (bool broken : {false, true}) {
        auto* ground = GameObject::Create("Ground");
        ground->AddComponent<MeshCollider>()->SetMesh(Quad(5, broken));
        GameObject* body = Sphere("Ball", {0, 2, 0}, 0.5f);
        Body(body);
        auto* log = body->AddComponent<Recorder>();
        Steps(100);
        if (broken) {
            EXPECT_EQ(log->collisionEnters, 0);
            EXPECT_LT(body->transform().position().y, -1.f);
        } else {
            EXPECT_EQ(log->collisionEnters, 1);
            EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f);
        }
        // Starts the next pass with an empty world; otherwise the ground of the first pass would
        // catch the second ball. The physics system has to be added again after a shutdown.
        Engine::Shutdown();
        Engine::Get().AddSystem<PhysicsWorld>();
    }
}

TEST_F(ContactTest, RescaledMeshCarriesABodyBeyondItsOldEdge) {
    auto* ground = GameObject::Create("Ground");
    ground->AddComponent<MeshCollider>()->SetMesh(Quad(5, false));
    // One step at the original size first, so that the rescaling changes a collider the world has
    // already simulated.
    Steps(1);
    ground->transform().SetLocalScale({3, 1, 1});  // now 15 either side in x
    // x 10 lies outside the old edge at 5 and inside the new one at 15, so the ball can rest here
    // only if the collider has grown.
    GameObject* body = Sphere("Ball", {10, 2, 0}, 0.5f);
    Body(body);
    Steps(100);
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(ground->GetComponent<Collider>()->bounds().Contains({14, 0, 0}));
}

TEST_F(ContactTest, BehavioursThatAreDisabledHearNothing) {
    Landing l = DropOnFloor();
    // Only the recorder is disabled; the body and its collider still land. The floor's count below
    // proves that the contact took place.
    l.bodyLog->SetEnabled(false);
    Steps(100);
    EXPECT_EQ(l.bodyLog->collisionEnters, 0);
    EXPECT_EQ(l.floorLog->collisionEnters, 1);
}

// The runner slammed down out of a jump at top speed (a swipe down in the air) falls a
// good part of its own height between two steps; it must land on the floor, not sink
// through it. Standing and rolling, at the slam speeds of the speed range.
class FastFall : public ContactTest,
                 public ::testing::WithParamInterface<std::tuple<bool, float>> {};

// The tuple holds whether the runner is rolling and the slam speed. At 0.02 s a step, the speeds
// 20, 47 and 60 mean 0.4, 0.94 and 1.2 m between two steps.
TEST_P(FastFall, LandsOnTheFloorInsteadOfFallingThrough) {
    const auto [rolling, speed] = GetParam();
    // The floor's top is at y 0, and its depth of 3 is more than the fastest fall covers in one
    // step.
    Box("Floor", {0, -1.5f, 0}, {22, 3, 40}, kTerrain);
    auto* root = GameObject::Create("Runner");
    root->SetLayer(kHero);
    auto* col = GameObject::Create("ColliderHero", &root->transform());
    col->SetLayer(kHero);
    // Standing, the capsule is 2.6 high around y 1.3; rolling, 1.3 high around y 0.65. Both start
    // at the root's height, so the root should end at y 0 either way.
    col->transform().SetLocalPosition({0, rolling ? 0.65f : 1.3f, 0});
    col->transform().SetLocalScale({1, rolling ? 0.5f : 1.0f, 1});
    auto* capsule = col->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.6f);
    capsule->SetHeight(2.6f);
    root->transform().SetPosition({0, 1.3f, 0});
    auto* rb = Body(root);
    Steps(1);
    rb->SetVelocity({0, -speed, 0});
    // Tracks the lowest point over the steps, because a runner that sinks in and is pushed back
    // out would pass a check of the final height alone.
    float lowest = 1e9f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        lowest = std::min(lowest, root->transform().position().y);
    }
    EXPECT_GT(lowest, -0.2f) << "sank into the floor, lowest " << lowest << " final "
                             << root->transform().position().y;
    EXPECT_NEAR(root->transform().position().y, 0.0f, 0.1f) << "stands on the floor";
}

// Two postures and three speeds combine to six tests.
INSTANTIATE_TEST_SUITE_P(Slams, FastFall,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(20.f, 47.f, 60.f)));

}  // namespace
}  // namespace zarvel::test
