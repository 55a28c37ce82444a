#include <algorithm>
#include <cmath>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsFixture.h"

namespace zarvel::test {
using namespace ::zarvel::platform;
namespace {

using QueryTest = PhysicsTest;

// Along +z from the origin: a coin trigger, then terrain, barrier, terrain.
class RayScene : public QueryTest {
protected:
    // The base SetUp must run first because it adds the world the colliders join. Front faces lie
    // at z = 0.75 for the coin, then 1.5, 3.5 and 5.5 for the boxes. The expected distances in
    // this scene's tests come from these numbers.
    void SetUp() override {
        QueryTest::SetUp();
        coin = Sphere("Coin", {0, 0, 1}, 0.25f, kTerrain);
        coin->GetComponent<Collider>()->SetTrigger(true);
        near = Box("NearTerrain", {0, 0, 2}, {1, 1, 1}, kTerrain);
        barrier = Box("Barrier", {0, 0, 4}, {1, 1, 1}, kBarrier);
        far = Box("FarTerrain", {0, 0, 6}, {1, 1, 1}, kTerrain);
        Steps(1);
    }
    GameObject *coin, *near, *barrier, *far;
};

struct RayCase {
    const char* name;
    // Bit n selects layer n.
    uint32_t mask;
    QueryTriggers triggers;
    float maxDistance;
    const char* expected;  // null: no hit
    // From the origin to the front face of the expected collider. Not read when no hit is
    // expected.
    float distance;
};

// GoogleTest finds this by name and prints the case name in place of raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstHit : public RayScene, public ::testing::WithParamInterface<RayCase> {};

TEST_P(FirstHit, FindsTheNearestColliderOnTheMask) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    // The direction has length 2 here and length 1 in the call below. Both must agree, and the
    // distance must come out in world units, so direction length must not scale the result.
    bool found = Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(found, Physics::Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, c.triggers));
    if (!c.expected) {
        EXPECT_FALSE(found);
        return;
    }
    // Fatal, because the lines below dereference the hit collider.
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->gameObject()->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin along +z, so the z of the hit point equals the distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
}

constexpr uint32_t kTerrainMask = 1u << PhysicsTest::kTerrain;
constexpr uint32_t kBarrierMask = 1u << PhysicsTest::kBarrier;

INSTANTIATE_TEST_SUITE_P(
    Masks, FirstHit,
    ::testing::Values(RayCase{"AllLayers", Layers::kAll, QueryTriggers::Include, Physics::kInfinity,
                              "Coin", 0.75f},
                      RayCase{"SkipTriggers", Layers::kAll, QueryTriggers::Ignore,
                              Physics::kInfinity, "NearTerrain", 1.5f},
                      RayCase{"BarrierOnly", kBarrierMask, QueryTriggers::Include,
                              Physics::kInfinity, "Barrier", 3.5f},
                      RayCase{"TooShort", kBarrierMask, QueryTriggers::Include, 3.f, nullptr, 0},
                      RayCase{"NoLayer", 1u << 20, QueryTriggers::Include, Physics::kInfinity,
                              nullptr, 0},
                      RayCase{"ZeroLength", Layers::kAll, QueryTriggers::Include, 0.f, nullptr, 0}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(RayScene, RaycastAllReturnsEveryColliderOnTheMaskNearestFirst) {
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kTerrainMask);
    // Fatal, because the indices below need three entries.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, coin->GetComponent<Collider>());
    EXPECT_EQ(hits[1].collider, near->GetComponent<Collider>());
    EXPECT_EQ(hits[2].collider, far->GetComponent<Collider>());
    // Centre at 6 minus half a unit.
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-3f);
    // Adding the barrier layer and dropping triggers gives three hits again: near, barrier, far.
    // The barrier must therefore come second.
    auto solid = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kTerrainMask | kBarrierMask,
                                     QueryTriggers::Ignore);
    ASSERT_EQ(solid.size(), 3u);
    EXPECT_EQ(solid[1].collider, barrier->GetComponent<Collider>());
}

TEST_F(RayScene, RaysSeeMovedCollidersAfterTheStepAndNotDisabledOnes) {
    // No step follows, so hiding has to take effect for the very next ray.
    near->SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kTerrainMask, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), far);
    far->transform().SetPosition({0, 0, 10});
    // A moved collider, unlike a hidden one, is looked for after a step. Its front face is then at
    // 10 - 0.5 = 9.5.
    Steps(1);
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kTerrainMask, QueryTriggers::Ignore));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(QueryTest, RayHitsTheChildColliderOfABodyAndNamesTheBody) {
    auto* root = GameObject::Create("Runner");
    auto* child = GameObject::Create("Collider", &root->transform());
    // The capsule is 2 high and centred at y = 1, so its top is at y = 2, where the ray from above
    // must land.
    child->transform().SetLocalPosition({0, 1, 0});
    child->AddComponent<CapsuleCollider>()->SetHeight(2);
    auto* rb = Body(root, false);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, child->GetComponent<Collider>());
    // The hit names the collider on the child but the body on the root.
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.y, 2.f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
}

TEST_F(QueryTest, SphereOverlapReturnsExactlyTheCollidersWithinTheRadius) {
    // Unit boxes around a sphere of radius 2 at the origin.
    Box("Touching", {1, 0, 0}, {1, 1, 1}, kBarrier);
    // Its near face is at 2.4 - 0.5 = 1.9, just inside the radius. The next box has its face at
    // 2.1, just outside.
    Box("FaceInside", {0, 0, 2.4f}, {1, 1, 1}, kBarrier);
    Box("FaceOutside", {0, 0, -2.6f}, {1, 1, 1}, kBarrier);
    // Its bounds overlap the sphere's, its nearest edge is 2.12 away.
    Box("EdgeOutside", {2, 2, 0}, {1, 1, 1}, kBarrier);
    // Well inside the sphere but on another layer, so it appears only when the mask includes
    // terrain.
    Box("Terrain", {0, -1, 0}, {1, 1, 1}, kTerrain);
    auto* coin = Sphere("Coin", {-1.5f, 0, 0}, 0.3f, kBarrier);
    coin->GetComponent<Collider>()->SetTrigger(true);
    // Also within reach. It must be missing from each list because it is inactive.
    auto* hidden = Box("Hidden", {0, 1, 0}, {1, 1, 1}, kBarrier);
    hidden->SetActive(false);
    auto* body = Sphere("Body", {0, 0, -1}, 0.5f, kBarrier);
    Body(body, false);
    Steps(1);

    // Sorted by name, so the test does not depend on the order in which overlaps are returned.
    auto names = [](std::vector<Collider*> list) {
        std::vector<std::string> out;
        for (auto* c : list) out.push_back(c->gameObject()->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, kBarrierMask)),
              (V{"Body", "Coin", "FaceInside", "Touching"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, kBarrierMask, QueryTriggers::Ignore)),
              (V{"Body", "FaceInside", "Touching"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, kBarrierMask | kTerrainMask)),
              (V{"Body", "Coin", "FaceInside", "Terrain", "Touching"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0, Layers::kAll).empty());
    // A NaN radius must give an empty list, as zero does.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, std::nanf(""), Layers::kAll).empty());
}

TEST_F(QueryTest, BoundsFollowTheTransformAndTheShape) {
    auto* box = Box("Box", {1, 2, 3}, {2, 2, 2});
    box->GetComponent<BoxCollider>()->SetCenter({0, 1, 0});
    box->transform().SetLocalScale({1, 0.5f, 1});
    // The local centre offset is scaled too: y = 2 + 1 * 0.5 = 2.5, and the half height is 1 * 0.5
    // = 0.5. The box then spans y from 2 to 3, which puts 2.9 inside and 3.1 outside.
    Bounds b = box->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(b.center.y, 2.5f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1.f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
    EXPECT_TRUE(b.Contains({1.9f, 2.9f, 3}));
    EXPECT_FALSE(b.Contains({1, 3.1f, 3}));
    // A quarter turn about y swaps x and z.
    box->transform().SetLocalScale({2, 1, 1});
    box->transform().SetLocalEulerAngles({0, 90, 0});
    b = box->GetComponent<Collider>()->bounds();
    // Before the turn the half sizes are 2 in x and 1 in z.
    EXPECT_NEAR(b.extents.x, 1.f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 2.f, 1e-4f);
    auto* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    ball->transform().SetLocalScale({1, 3, 1});
    // A sphere stays round under uneven scale and takes the largest factor, so even the x extent
    // is 0.5 * 3 = 1.5.
    EXPECT_NEAR(ball->GetComponent<Collider>()->bounds().extents.x, 1.5f, 1e-5f);
}

}  // namespace
}  // namespace zarvel::test
