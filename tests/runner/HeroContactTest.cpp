#include "run/HeroCollision.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using B = HeroObstacleFacts::Barrier;
using platform::Vec3;

// Rows fill this aggregate by position, so a field added or moved here shifts the meaning of every
// row in the table below.
struct ContactCase {
    const char* name;
    Vec3 local;    // contact point in the runner collider's frame
    float pointY;  // world y of the point
    // Rolling moves the line under which a point counts as feet: a local y of -0.2 is floor while
    // rolling, yet -0.39 is already too high for it when standing.
    bool rolling;
    Vec3 other;  // the other object's position
    // World height, to be compared with pointY. With the same local point at the feet and barrier
    // 0, a point at 2.0 under a top of 2.5 is expected to be floor, while 0.2 under 3.0 is a front
    // hit.
    float otherTop;
    // In the rows below, 2 keeps the floor result even for a point far under the top, 1 gives
    // front even for a point level with the top, and 3 gives slower even for a side hit.
    int barrier;  // -1 none, else the Barrier value
    // Ignored when barrier is -1, because the facts are not filled in then. The flags turn floor
    // and front results into a side, but a hit that is already on a side keeps its own, and slower
    // wins over them.
    bool wallLeft, wallRight;
    TypeCollider expected;
    bool floor;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ContactCase.
// Failures then show the row's name instead of its raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class Classification : public ::testing::TestWithParam<ContactCase> {};

TEST_P(Classification, FromContactPoint) {
    const ContactCase& c = GetParam();
    HeroContact hc;
    hc.hasPoint = true;
    hc.localPoint = c.local;
    hc.point = {0, c.pointY, 0};
    hc.isDown = c.rolling;
    hc.otherPosition = c.other;
    hc.otherTop = c.otherTop;
    // With the old lane at x 0 and the runner at z 0, other.x is the distance from that lane and
    // other.z tells ahead from behind. A right-side point on an object at x 1.0 is expected as
    // front, at x 5 as right; a middle point on an object at z -2 becomes floor.
    hc.oldX = 0;
    hc.heroZ = 0;
    // The facts are attached only for a real barrier value, so -1 tests the path of an object that
    // carries no barrier information.
    if (c.barrier >= 0) {
        HeroObstacleFacts f;
        f.typeBarrier = B(c.barrier);
        f.isWallLeft = c.wallLeft;
        f.isWallRight = c.wallRight;
        hc.barrier = f;
    }
    HeroContactClass r = ClassifyHeroContact(hc);
    EXPECT_EQ(r.type, c.expected) << TypeColliderName(r.type);
    // In this table the floor is recorded exactly where the expected side is bottom. A wall flag
    // that turns a floor hit into a side must therefore drop the record too.
    EXPECT_EQ(r.recordFloor, c.floor);
}

constexpr auto kBottom = TypeCollider::bottom, kLeft = TypeCollider::left,
               kRight = TypeCollider::right, kFront = TypeCollider::front,
               kSlower = TypeCollider::slower;

INSTANTIATE_TEST_SUITE_P(
    Table, Classification,
    ::testing::Values(
        ContactCase{"FeetOnGround",
                    {0, -1.3f, 0},
                    0,
                    false,
                    {0, -0.5f, 5},
                    0,
                    -1,
                    false,
                    false,
                    kBottom,
                    true},
        ContactCase{"FeetJustAboveLine",
                    {0, -0.39f, 0.6f},
                    0.8f,
                    false,
                    {0, 0, 5},
                    2,
                    -1,
                    false,
                    false,
                    kFront,
                    false},
        ContactCase{"RollingFeetLineIsHigher",
                    {0, -0.2f, 0},
                    0,
                    true,
                    {0, -0.5f, 5},
                    0,
                    -1,
                    false,
                    false,
                    kBottom,
                    true},
        ContactCase{
            "LeftSide", {-0.6f, 0, 0}, 1.3f, false, {-5, 1, 3}, 3, -1, false, false, kLeft, false},
        ContactCase{"RightSide",
                    {0.6f, 0.2f, 0},
                    1.5f,
                    false,
                    {5, 1, 3},
                    3,
                    -1,
                    false,
                    false,
                    kRight,
                    false},
        ContactCase{"SideInTheOldLaneIsFront",
                    {0.6f, 0, 0},
                    1.3f,
                    false,
                    {1.0f, 1, 3},
                    3,
                    0,
                    false,
                    false,
                    kFront,
                    false},
        ContactCase{"MiddleIsFront",
                    {0.02f, 0.3f, 0.6f},
                    1.6f,
                    false,
                    {0, 1, 4},
                    3,
                    0,
                    false,
                    false,
                    kFront,
                    false},
        ContactCase{"MiddleBehindIsFloor",
                    {0, 0.3f, 0.6f},
                    1.6f,
                    false,
                    {0, 1, -2},
                    3,
                    -1,
                    false,
                    false,
                    kBottom,
                    true},
        ContactCase{"NeverFallInLaneIsFloor",
                    {0, 0.3f, 0.6f},
                    1.6f,
                    false,
                    {0, 1, 4},
                    3,
                    2,
                    false,
                    false,
                    kBottom,
                    true},
        ContactCase{"TopOfBarrierIsFloor",
                    {0, -1.3f, 0},
                    2.0f,
                    false,
                    {0, 1, 4},
                    2.5f,
                    0,
                    false,
                    false,
                    kBottom,
                    true},
        ContactCase{"FaceFarBelowTopIsFront",
                    {0, -1.3f, 0},
                    0.2f,
                    false,
                    {0, 1.5f, 4},
                    3.0f,
                    0,
                    false,
                    false,
                    kFront,
                    false},
        ContactCase{"NeverFallFaceIsStillFloor",
                    {0, -1.3f, 0},
                    0.2f,
                    false,
                    {0, 1.5f, 4},
                    3.0f,
                    2,
                    false,
                    false,
                    kBottom,
                    true},
        ContactCase{"AlwaysFallFromAbove",
                    {0, -1.3f, 0},
                    2.0f,
                    false,
                    {0, 1, 4},
                    2.0f,
                    1,
                    false,
                    false,
                    kFront,
                    false},
        ContactCase{
            "SlowSpeed", {0.6f, 0, 0}, 1, false, {5, 1, 4}, 2, 3, true, false, kSlower, false},
        ContactCase{"WallLeftTurnsFloorIntoLeft",
                    {0, -1.3f, 0},
                    0,
                    false,
                    {-7, 0, 4},
                    0,
                    0,
                    true,
                    true,
                    kLeft,
                    false},
        ContactCase{"WallRightTurnsFrontIntoRight",
                    {0, 0.3f, 0.6f},
                    1,
                    false,
                    {7, 0, 4},
                    3,
                    0,
                    false,
                    true,
                    kRight,
                    false},
        ContactCase{"WallFlagsLeaveSideHits",
                    {-0.6f, 0, 0},
                    1,
                    false,
                    {-5, 0, 4},
                    3,
                    0,
                    false,
                    true,
                    kLeft,
                    false}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// With hasPoint left at its default the object's position must not matter: z 5 and z -5 both give
// front, although a middle contact point on an object behind would give floor.
TEST(ClassificationNoPoint, CountsAsFront) {
    HeroContact hc;
    hc.otherPosition = {0, 0, 5};
    EXPECT_EQ(ClassifyHeroContact(hc).type, TypeCollider::front);
    hc.otherPosition = {0, 0, -5};
    EXPECT_EQ(ClassifyHeroContact(hc).type, TypeCollider::front);
}

TEST_F(RunnerTest, SideAndFrontContactsAreClassifiedWithoutCrashing) {
    HeroController* hero = SpawnRunner();
    // A block on the right lane, pushed into the runner's right side.
    auto* block = Floor("Block", {4.0f, 1.3f, 0}, {2, 2, 2});
    // The layer is set while the block is still clear of the runner: centred at x 4 and 2 wide, it
    // reaches from 3 to 5. The move to 1.5 brings its left face to 0.5, inside the runner's right
    // side.
    block->SetLayer(kBarrier);
    Frames(3);
    block->transform().SetPosition({1.5f, 1.3f, 0});
    Frames(3);
    EXPECT_EQ(hero->typeCollider, TypeCollider::right);
    // The chaser starts close: the first stumble of a run is caught at once.
    EXPECT_EQ(Modules::statusGame, StatusGame::over);
    // The optional must hold a value before the next line reads it, so a missing death cause stops
    // the test here.
    ASSERT_TRUE(hero->lastTypeDie.has_value());
    EXPECT_EQ(*hero->lastTypeDie, HeroObstacleFacts::Falling::policeCatch);
}

TEST_F(RunnerTest, ContactsOutsideThePlayOnlyRecordTheFloor) {
    // Set before the prefab is instantiated, so the runner never sees the play state. It starts
    // 0.3 above the floor and has to fall to make its contact.
    Modules::statusGame = StatusGame::menu;
    auto* go = platform::Instantiate(catalogue.Find("001")->prefab, nullptr, {0, 0.3f, 0});
    auto* hero = go->GetComponent<HeroController>();
    Frames(40);
    EXPECT_EQ(hero->checkEnterExitCol,
              static_cast<long long>(reinterpret_cast<std::intptr_t>(floor)));
    // The landing must not start another animation outside play; only the touched object's address
    // is recorded.
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::runNormal);
}

}  // namespace
}  // namespace zarvel::test
