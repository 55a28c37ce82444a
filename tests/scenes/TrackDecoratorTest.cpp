/*
 * Checks that TrackDecorator turns bare track objects into ones that can be seen, hit or picked
 * up: which collider and mesh a kind gets, where rays meet it, and how few materials and meshes a
 * whole scene needs. Most tests build single objects through Make with the fixture's own
 * decorator, while the pool test binds one decorator per scene and builds the library's prefabs.
 * The engine, its physics world and the published decoration are global, so the fixture clears
 * them around each test. Rays are cast only after Step has run on the new objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/assets/AssetPaths.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/MeshRenderer.h"
#include "run/BarrierInformation.h"
#include "run/ItemInformation.h"
#include "run/TrackLibrary.h"
#include "scenes/TrackDecorator.h"

namespace zarvel::test {
namespace {

using platform::Collider;
using platform::GameObject;
using platform::Layers;
using platform::Physics;
using platform::QueryTriggers;
using platform::RaycastHit;
using platform::Vec3;

class DecoratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shutdown has to come before the physics world is added, since it clears what an
        // earlier test left in the engine.
        platform::Engine::Shutdown();
        TrackDecoration::Publish(nullptr);
        // Make and the pool test look these layers up by name, so they must be defined before an
        // object is made.
        Layers::Define(8, "MCG-Terrain");
        Layers::Define(9, "MCG-Barrier");
        platform::Engine::Get().AddSystem<platform::PhysicsWorld>();
    }
    void TearDown() override {
        TrackDecoration::Publish(nullptr);
        platform::Engine::Shutdown();
    }
    // Runs one fixed step without a frame, so that objects just made are in the physics world
    // before a ray is cast at them.
    static void Step() { platform::Engine::Get().FixedStepOnly(); }

    // An object the way the segment prefabs make it: transform, layer, obstacle data.
    GameObject* Make(const std::string& kind, Vec3 pos, Vec3 size, const std::string& layer,
                     bool barrier = false) {
        // The position is the centre of the object's box, not its foot: a floor 0.5 high at y =
        // -0.25 has its top at 0.
        TrackObjectDesc d;
        d.kind = kind;
        d.name = kind;
        d.layer = layer;
        d.theme = "downtown";
        d.position = pos;
        d.size = size;
        d.color = platform::Color::FromHex(0x336699);
        // Pickups need both halves: the item data in the description and the ItemInformation
        // component on the object.
        const bool item = kind == "coin" || kind == "key" || kind == "powerUp";
        if (item) d.item = TrackItemData{};
        auto* go = GameObject::Create(kind);
        go->transform().SetLocalPosition(pos);
        go->SetLayer(Layers::NameToLayer(layer));
        if (barrier) go->AddComponent<BarrierInformation>();
        if (item) go->AddComponent<ItemInformation>();
        // Decoration comes last because it works on the components added above: the meshShow of a
        // pickup, which the tests read, is filled in on its ItemInformation.
        deco.Decorate(go, d);
        return go;
    }

    static std::string LibraryDir() {
        // The directory is what Load wants; the file only serves to find it.
        const std::string seg = platform::AssetPaths::FindSource("track/segments.json");
        return seg.empty() ? "" : std::filesystem::path(seg).parent_path().string();
    }

    TrackDecorator deco;
};

// Every kind the library knows, with the size its content gives it.
struct KindCase {
    const char* kind;
    const char* layer;
    Vec3 size;
    // What the runner should meet: nothing for scenery, a solid collider for ground and obstacles,
    // a trigger for things it passes through, such as coins and tunnel ends.
    enum { none, solid, trigger } collider;
    // Whether a mesh renderer is expected on the object or below it. The zero-sized holder is the
    // one kind without.
    bool drawn;
};

TEST_F(DecoratorTest, EveryKindGetsItsLookAndCollider) {
    const KindCase cases[] = {
        {"floor", "MCG-Terrain", {22, 0.5f, 36}, KindCase::solid, true},
        {"rail", "MCG-Terrain", {3, 0.1f, 36}, KindCase::solid, true},
        {"roof", "MCG-Terrain", {20, 1, 36}, KindCase::solid, true},
        {"barrierLow", "MCG-Barrier", {4, 1.4f, 1}, KindCase::solid, true},
        {"barrierHigh", "MCG-Barrier", {4, 1.6f, 0.8f}, KindCase::solid, true},
        {"barrierBlock", "MCG-Barrier", {4, 4.5f, 1.2f}, KindCase::solid, true},
        {"train", "MCG-Barrier", {3.8f, 4.4f, 20}, KindCase::solid, true},
        {"trainRamp", "MCG-Barrier", {3.8f, 4.4f, 10}, KindCase::solid, true},
        {"wallLeft", "MCG-Barrier", {1, 2.5f, 36}, KindCase::solid, true},
        {"wallRight", "MCG-Barrier", {1, 2.5f, 36}, KindCase::solid, true},
        {"coin", "Default", {1, 1, 0.2f}, KindCase::trigger, true},
        {"key", "Default", {0.8f, 1.4f, 0.3f}, KindCase::trigger, true},
        {"powerUp", "Default", {1.4f, 1.4f, 1.4f}, KindCase::trigger, true},
        {"tunnelStart", "Default", {16, 8, 0.5f}, KindCase::trigger, true},
        {"tunnelEnd", "Default", {16, 8, 0.5f}, KindCase::trigger, true},
        {"building", "Default", {8, 20, 9}, KindCase::none, true},
        {"lamp", "Default", {0.4f, 6, 0.4f}, KindCase::none, true},
        {"container", "Default", {3, 2.6f, 6.5f}, KindCase::none, true},
        {"crane", "Default", {2, 28, 2}, KindCase::none, true},
        {"tree", "Default", {2.6f, 5, 2.6f}, KindCase::none, true},
        {"sign", "Default", {3, 1.2f, 0.3f}, KindCase::none, true},
        {"pillar", "Default", {0.8f, 8, 0.8f}, KindCase::none, true},
        {"bunting", "Default", {0.3f, 0.6f, 8}, KindCase::none, true},
        {"segment", "Default", {17, 0, 36}, KindCase::none, true},
        {"holder", "Default", {0, 0, 0}, KindCase::none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Half the height puts the underside at y = 0, so a train 4.4 high is centred at 2.2. No
        // BarrierInformation is added here, even for obstacles, so the collider has to follow from
        // the description alone.
        GameObject* go = Make(c.kind, {0, c.size.y * 0.5f, 0}, c.size, c.layer);
        // The search includes the children, so a second collider left on a visible part would show
        // up in the count.
        auto colliders = go->GetComponentsInChildren<Collider>();
        if (c.collider == KindCase::none) {
            EXPECT_TRUE(colliders.empty());
        } else {
            ASSERT_EQ(colliders.size(), 1u);
            // On the object itself, so the contact handling finds its data and its layer.
            EXPECT_EQ(colliders[0]->gameObject(), go);
            EXPECT_EQ(colliders[0]->isTrigger(), c.collider == KindCase::trigger);
        }
        EXPECT_EQ(!go->GetComponentsInChildren<platform::MeshRenderer>().empty(), c.drawn);
        // Pickups hand their visible part to the pickup behaviour, which spins it.
        if (auto* info = go->GetComponent<ItemInformation>()) {
            ASSERT_NE(info->meshShow, nullptr);
            EXPECT_TRUE(info->meshShow->transform().IsChildOf(&go->transform()));
            // The visible part must be a separate child, because spinning the pickup itself would
            // turn its trigger too.
            EXPECT_NE(info->meshShow, go);
            EXPECT_FALSE(info->meshShow->GetComponentsInChildren<platform::MeshRenderer>().empty());
            // It turns about the pickup's centre: its origin sits there.
            EXPECT_NEAR(
                glm::length(info->meshShow->transform().position() - go->transform().position()),
                0.0f, 1e-4f);
        }
        GameObject::Destroy(go);
    }
    // The decorator served all the kinds, so one check after the loop covers the models of each of
    // them.
    EXPECT_EQ(deco.modelErrors(), "");
}

// One object and one ray cast at it. The kind decides the layer the object is put on, while layer
// is what the hit should report.
struct RayCase {
    const char* name;
    const char* kind;
    Vec3 pos, size;
    Vec3 origin, dir;
    const char* layer;  // the layer hit, null: nothing hit
    Vec3 point;         // where (only the components the ray moves along matter)
};

// For boxes the expected point is the centre plus or minus half the size: the low barrier at z =
// 10 is 1 deep, so its face is at 9.5, and the roof at 8.5 is 1 high, so its underside is at 8.
// The high barrier spans y from 2.6 to 4.2, which lets a ray at height 1 pass beneath it and stops
// one at 3.4.
TEST_F(DecoratorTest, RunnerRaysMeetFloorsRoofsAndFaces) {
    // The ramp rises evenly to 4.4 over its 10 units, from z = -5 to z = 5. At z = -4 it has
    // covered a tenth of its length, giving 0.44, and at z = 4 nine tenths, giving 3.96. A plain
    // box would give 4.4 in both places.
    const RayCase cases[] = {
        {"floor top",
         "floor",
         {0, -0.25f, 0},
         {22, 0.5f, 36},
         {0, 5, 3},
         {0, -1, 0},
         "MCG-Terrain",
         {0, 0, 3}},
        {"rail top",
         "rail",
         {5, 0.05f, 0},
         {3, 0.1f, 36},
         {5, 5, 0},
         {0, -1, 0},
         "MCG-Terrain",
         {5, 0.1f, 0}},
        {"roof underside",
         "roof",
         {0, 8.5f, 0},
         {20, 1, 36},
         {0, 1, 0},
         {0, 1, 0},
         "MCG-Terrain",
         {0, 8, 0}},
        {"low barrier face",
         "barrierLow",
         {0, 0.7f, 10},
         {4, 1.4f, 1},
         {0, 1, 0},
         {0, 0, 1},
         "MCG-Barrier",
         {0, 1, 9.5f}},
        {"under a high barrier",
         "barrierHigh",
         {0, 3.4f, 10},
         {4, 1.6f, 0.8f},
         {0, 1, 0},
         {0, 0, 1},
         nullptr,
         {}},
        {"high barrier bar",
         "barrierHigh",
         {0, 3.4f, 10},
         {4, 1.6f, 0.8f},
         {0, 3.4f, 0},
         {0, 0, 1},
         "MCG-Barrier",
         {0, 3.4f, 9.6f}},
        {"block face",
         "barrierBlock",
         {5, 2.25f, 8},
         {4, 4.5f, 1.2f},
         {5, 1, 0},
         {0, 0, 1},
         "MCG-Barrier",
         {5, 1, 7.4f}},
        {"train face",
         "train",
         {0, 2.2f, 20},
         {3.8f, 4.4f, 20},
         {0, 1, 0},
         {0, 0, 1},
         "MCG-Barrier",
         {0, 1, 10}},
        {"train roof",
         "train",
         {0, 2.2f, 20},
         {3.8f, 4.4f, 20},
         {0, 9, 25},
         {0, -1, 0},
         "MCG-Barrier",
         {0, 4.4f, 25}},
        {"ramp foot",
         "trainRamp",
         {0, 2.2f, 0},
         {3.8f, 4.4f, 10},
         {0, 9, -4},
         {0, -1, 0},
         "MCG-Barrier",
         {0, 0.44f, -4}},
        {"ramp top",
         "trainRamp",
         {0, 2.2f, 0},
         {3.8f, 4.4f, 10},
         {0, 9, 4},
         {0, -1, 0},
         "MCG-Barrier",
         {0, 3.96f, 4}},
        {"left wall",
         "wallLeft",
         {-8.5f, 1.25f, 0},
         {1, 2.5f, 36},
         {0, 1, 0},
         {-1, 0, 0},
         "MCG-Barrier",
         {-8, 1, 0}},
        {"right wall",
         "wallRight",
         {8.5f, 1.25f, 0},
         {1, 2.5f, 36},
         {0, 1, 0},
         {1, 0, 0},
         "MCG-Barrier",
         {8, 1, 0}},
        {"coin is no wall", "coin", {0, 1, 5}, {1, 1, 0.2f}, {0, 1, 0}, {0, 0, 1}, nullptr, {}},
        {"tree is scenery",
         "tree",
         {0, 2.5f, 5},
         {2.6f, 5, 2.6f},
         {0, 1, 0},
         {0, 0, 1},
         nullptr,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Searching backwards from position 0 can only match at the start, so these are prefix
        // tests: "train" covers both train and trainRamp, and "wall" covers both sides.
        const std::string layer = std::string(c.kind).rfind("barrier", 0) == 0 ||
                                          std::string(c.kind).rfind("train", 0) == 0 ||
                                          std::string(c.kind).rfind("wall", 0) == 0
                                      ? "MCG-Barrier"
                                  : std::string(c.kind) == "floor" ||
                                          std::string(c.kind) == "rail" ||
                                          std::string(c.kind) == "roof"
                                      ? "MCG-Terrain"
                                      : "Default";
        // The last argument gives obstacles their BarrierInformation, in step with the layer.
        GameObject* go = Make(c.kind, c.pos, c.size, layer, layer == "MCG-Barrier");
        Step();
        RaycastHit hit;
        // Triggers are ignored here, so the coin lies right on its ray and still isn't hit. The
        // coin test below casts the same ray with triggers included and finds it.
        const bool found = Physics::Raycast(c.origin, c.dir, hit, Physics::kInfinity,
                                            Physics::kDefaultRaycastLayers, QueryTriggers::Ignore);
        if (!c.layer) {
            EXPECT_FALSE(found);
        } else {
            // The hit is filled in only when something was found, so the test stops here before
            // its collider is read.
            ASSERT_TRUE(found);
            EXPECT_EQ(hit.collider->gameObject(), go);
            EXPECT_EQ(Layers::LayerToName(hit.collider->gameObject()->layer()), c.layer);
            // All three axes are compared, so the expected point repeats the ray's origin on the
            // axes it doesn't move along: the ramp foot ray starts at {0, 9, -4} and expects {0,
            // 0.44, -4}.
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(hit.point[a], c.point[a], 0.02f) << a;
        }
        GameObject::Destroy(go);
        // A frame of zero length lets the destruction finish without moving time on; an object
        // left behind could stop the next case's ray.
        platform::Engine::Get().Frame(0);
    }
}

TEST_F(DecoratorTest, CoinsAreTriggersTheRunnerCanTouch) {
    GameObject* coin = Make("coin", {0, 1, 5}, {1, 1, 0.2f}, "Default");
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                 Physics::kDefaultRaycastLayers, QueryTriggers::Include));
    EXPECT_EQ(hit.collider->gameObject(), coin);
    EXPECT_TRUE(hit.collider->isTrigger());
    // The coin is centred at z = 5 and only 0.2 thick, so a box of its size would be met at 4.9.
    // The hit at 4.5 means the trigger reaches 0.5 towards the runner, half the coin's width,
    // which makes it easier to touch than its thin shape suggests.
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
}

// Each scene's pool, built the way the loading scene does: obstacles and ground on their
// layers, and a handful of materials and meshes shared by thousands of renderers.
TEST_F(DecoratorTest, ScenePoolsShareMaterialsAndMeshes) {
    TrackLibrary library;
    ASSERT_EQ(library.Load(LibraryDir()), "");
    const int terrain = Layers::NameToLayer("MCG-Terrain");
    const int barrier = Layers::NameToLayer("MCG-Barrier");
    for (const auto& scene : library.scenes()) {
        SCOPED_TRACE(scene.name);
        // A new decorator for each scene makes the counts below belong to that scene alone.
        TrackDecorator pool(library.themes());
        // Binding has to come before the prefabs are built, because Build is not handed the
        // decorator.
        pool.Bind();
        auto* root = GameObject::Create("Pool");
        // A scene may list a segment more than once; the set builds each one a single time and
        // gives the limits below a true segment count.
        std::set<std::string> codes(scene.codes.begin(), scene.codes.end());
        // Each code a scene lists must have a template in the library, since the result of the
        // lookup is dereferenced directly.
        for (const auto& code : codes)
            library.MakePrefab(*library.FindTemplate(code)).Build(&root->transform());
        EXPECT_EQ(pool.modelErrors(), "");

        size_t solids = 0;
        for (auto* c : root->GetComponentsInChildren<Collider>(true)) {
            GameObject* go = c->gameObject();
            // Triggers belong on the default layer whatever their kind, and they are left out of
            // the count of solids.
            if (c->isTrigger()) {
                EXPECT_EQ(go->layer(), Layers::kDefault) << go->Path();
                continue;
            }
            ++solids;
            // Solid colliders are ground (no obstacle data) or obstacles, nothing else.
            const bool isBarrier = go->GetComponent<BarrierInformation>() != nullptr;
            EXPECT_EQ(go->layer(), isBarrier ? barrier : terrain) << go->Path();
        }
        EXPECT_GE(solids, codes.size() * 4);  // floor and rails at least

        // The sets hold addresses, so two renderers count as sharing only if they use the very
        // same object, not an equal copy. The addresses stay valid while the renderers under root
        // hold on to them.
        std::set<const platform::Material*> materials;
        std::set<const platform::Mesh*> meshes;
        auto renderers = root->GetComponentsInChildren<platform::MeshRenderer>(true);
        for (auto* r : renderers) {
            ASSERT_TRUE(r->mesh && r->material) << r->gameObject()->Path();
            materials.insert(r->material.get());
            meshes.insert(r->mesh.get());
        }
        // This gives the limits below their meaning: ten segments must bring more than 400
        // renderers, yet those may use at most 44 materials and 96 meshes between them.
        EXPECT_GT(renderers.size(), 40 * codes.size());
        // Every power-up model appears in every normal scene.
        EXPECT_LE(materials.size(), 44u) << renderers.size() << " renderers";
        EXPECT_LE(meshes.size(), 96u);  // kinds, not copies: the mission items add a few

        // A second copy of every segment makes nothing new.
        const size_t madeMaterials = pool.materialCount(), madeMeshes = pool.meshCount();
        for (const auto& code : codes)
            library.MakePrefab(*library.FindTemplate(code)).Build(&root->transform());
        EXPECT_EQ(pool.materialCount(), madeMaterials);
        EXPECT_EQ(pool.meshCount(), madeMeshes);
        // The decorator is destroyed at the end of this pass, so it is withdrawn first; otherwise
        // the published decoration would point to a dead object.
        TrackDecoration::Publish(nullptr);
        GameObject::Destroy(root);
        platform::Engine::Get().Frame(0);
    }
}

}  // namespace
}  // namespace zarvel::test
