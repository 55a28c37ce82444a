// A ramp with a train behind it slides toward the runner as the track does (placed anew
// every frame): the runner must be carried up onto the roof, run along it and drop off
// its end, at the start speed and at the top speed of a run.
#include <algorithm>
#include <memory>

#include "platform/data/MeshData.h"
#include "platform/physics/MeshCollider.h"
#include "run/BarrierInformation.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using platform::Vec3;

// The track's ramp: a wedge 3.8 wide, rising over 10 along +z to the 4.4 of a train roof.
std::shared_ptr<const platform::MeshData> RampMesh() {
    auto m = std::make_shared<platform::MeshData>();
    const Vec3 s(3.8f, 4.4f, 10), h = s * 0.5f;
    m->positions = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
                    {-h.x, -h.y, h.z},  {-h.x, h.y, h.z},  {h.x, h.y, h.z}};
    m->indices = {0, 3, 2, 0, 2, 1, 3, 4, 5, 3, 5, 2, 0, 1, 5, 0, 5, 4, 0, 4, 3, 1, 2, 5};
    return m;
}

struct Ride {
    float speed;  // world units per second
    int fps;      // frames per second of the game
};

void PrintTo(const Ride& r, std::ostream* os) {
    *os << r.speed << " units/s at " << r.fps << " fps";
}

class RampRide : public RunnerTest, public ::testing::WithParamInterface<Ride> {
public:
    // Near end of the ramp at z = near; the train's near end meets the ramp's top.
    platform::GameObject* BuildRow(float near) {
        auto* row = platform::GameObject::Create("TrainGroup");
        row->transform().SetPosition({0, 0, near});
        auto* ramp = platform::GameObject::Create("Ramp", &row->transform());
        ramp->SetLayer(kBarrier);
        ramp->transform().SetLocalPosition({0, 2.2f, 5});
        ramp->AddComponent<platform::MeshCollider>()->SetMesh(RampMesh());
        auto* rb = ramp->AddComponent<BarrierInformation>();
        rb->typeBarrier = TypeBarrier::neverFall;
        rb->neverDestroy = true;
        auto* train = platform::GameObject::Create("Train", &row->transform());
        train->SetLayer(kBarrier);
        train->transform().SetLocalPosition({0, 2.2f, 20});
        train->AddComponent<platform::BoxCollider>()->SetSize({3.8f, 4.4f, 20});
        auto* tb = train->AddComponent<BarrierInformation>();
        tb->typeFalling = TypeFalling::back;
        tb->neverDestroy = true;
        return row;
    }
};

TEST_P(RampRide, CarriesTheRunnerOntoTheRoofAndOffItsEnd) {
    const auto [speed, fps] = GetParam();
    const double frame = 1.0 / fps;
    HeroController* hero = SpawnRunner();
    platform::GameObject* row = BuildRow(8);
    auto& t = hero->transform();
    const auto z = [&] { return row->transform().position().z; };
    float onRoofLow = 100, onRoofHigh = -100;
    float past = 0;
    for (int i = 0; i < 600 && z() > -40 && Modules::statusGame == StatusGame::play; ++i) {
        row->transform().Translate(Vec3(0, 0, -speed * float(frame)));
        platform::Engine::Get().Frame(frame);
        // The train's roof is under the runner from 10 to 30 past the ramp's near end.
        if (z() < -11 && z() > -29) {
            onRoofLow = std::min(onRoofLow, t.position().y);
            onRoofHigh = std::max(onRoofHigh, t.position().y);
        }
        past = z();
    }
    ASSERT_EQ(Modules::statusGame, StatusGame::play)
        << "crashed at y " << t.position().y << ", ramp's near end at z " << past;
    EXPECT_FALSE(hero->lastTypeDie);
    EXPECT_NEAR(onRoofLow, 4.4f, 0.15f) << "runs along the roof at its height";
    EXPECT_NEAR(onRoofHigh, 4.4f, 0.15f);
    Frames(60);
    EXPECT_NEAR(t.position().y, 0, 0.15f) << "dropped off the end onto the floor";
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
}

// Start speed and top speed: the track's 40 units per second at game speed 0.78 and 1.5;
// the top speed also on a slow device.
INSTANTIATE_TEST_SUITE_P(Speeds, RampRide,
                         ::testing::Values(Ride{40 * 0.78f, 60}, Ride{40 * 1.5f, 60},
                                           Ride{40 * 1.5f, 30}));

}  // namespace
}  // namespace zarvel::test
