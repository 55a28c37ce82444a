/*
 * Checks how a track segment gathers its objects, puts them back and starts them, and how the pool
 * creates such segments. The segment tests hang holders on a TerrainInformation and call GetStart,
 * which fills the display and substitute lists along with their recorded positions. Restart works
 * from those lists, so GetStart has to come first. Restart(false) finishes within the call, while
 * Restart(true) leaves the resetting to later frames, so the test of that path runs Frame()
 * between its checks.
 */
#include "TrackFixture.h"
#include "run/BarrierController.h"
#include "run/ItemInformation.h"

namespace zarvel::test {
namespace {

using platform::GameObject;
using platform::Vec3;

class TerrainInformationTest : public TrackFixture {
protected:
    GameObject* Child(GameObject* parent, const std::string& name, Vec3 at = Vec3(0)) {
        auto* go = GameObject::Create(name, &parent->transform());
        go->transform().SetLocalPosition(at);
        return go;
    }
    template <class T>
    GameObject* With(GameObject* parent, const std::string& name, Vec3 at) {
        auto* go = Child(parent, name, at);
        go->AddComponent<T>();
        return go;
    }
    static std::string Name(char prefix, int i) {
        std::string name(1, prefix);
        name += std::to_string(i);
        return name;
    }
    // A segment with nInsteads substitutes and nDisplays pickups in the display holder.
    TerrainInformation* MakeSegment(int nInsteads, int nDisplays) {
        auto* root = GameObject::Create("Seg");
        auto* info = root->AddComponent<TerrainInformation>();
        info->containDisplays = Child(root, "ContainDisplays");
        info->containInsteads = Child(root, "ContainInsteads");
        // Neighbours stand one unit apart on z, so D0 is at z 0 and D1 at z 1, and a mixed-up
        // index would show as a wrong position.
        for (int i = 0; i < nDisplays; ++i)
            With<ItemInformation>(info->containDisplays, Name('D', i), Vec3(0, 0, float(i)));
        for (int i = 0; i < nInsteads; ++i)
            With<ItemInformation>(info->containInsteads, Name('I', i), Vec3(1, 0, float(i)));
        info->GetStart();
        return info;
    }
    // Reads ItemInformation on each display without a null test, so it fits segments whose
    // displays are all items; one holding a barrier must be counted another way.
    static int Started(const TerrainInformation* info) {
        int n = 0;
        for (auto* d : info->listDisplays) n += d->GetComponent<ItemInformation>()->countCallStart;
        return n;
    }
    static int HiddenInsteads(const TerrainInformation* info) {
        int n = 0;
        for (auto* d : info->listInsteads) n += d->activeSelf() ? 0 : 1;
        return n;
    }
};

TEST_F(TerrainInformationTest, GetStartCollectsEveryKindOfHolder) {
    auto* root = GameObject::Create("Seg");
    auto* info = root->AddComponent<TerrainInformation>();
    info->containDisplays = Child(root, "ContainDisplays");
    auto* d0 = With<BarrierController>(info->containDisplays, "Barrier", Vec3(0, 0, 3));
    info->coinDisplays = Child(root, "CoinDisplays");
    auto* row = Child(info->coinDisplays, "Row0");
    auto* c0 = With<ItemInformation>(row, "Coin0", Vec3(0, 1, -2));
    auto* c1 = With<ItemInformation>(row, "Coin1", Vec3(0, 1, 2));
    info->coinInsteads = Child(root, "CoinInsteads");
    // Coin holders have one level more than the plain ones: holder, row, coin. The coin is what
    // should be listed, not its row.
    auto* i0 = With<ItemInformation>(Child(info->coinInsteads, "RowB"), "Coin0", Vec3(5, 1, 0));
    auto* loose = With<ItemInformation>(root, "Key", Vec3(-5, 1, 4));  // a pickup: itself
    auto* group = Child(root, "Group");                                // a group: its children
    auto* g0 = With<BarrierController>(group, "Train", Vec3(5, 0, 1));
    info->listObjectChilds = {loose, group};

    info->GetStart();
    // The order is part of the check: the plain holder, then the coin rows, then listObjectChilds
    // in its own order.
    EXPECT_EQ(info->listDisplays, (std::vector<GameObject*>{d0, c0, c1, loose, g0}));
    EXPECT_EQ(info->listInsteads, (std::vector<GameObject*>{i0}));
    // Positions share their index with the display list, so 1 is c0 and 4 is g0. The size is
    // asserted first because reading past the end would be undefined.
    ASSERT_EQ(info->listOriginPointDisplays.size(), 5u);
    EXPECT_EQ(info->listOriginPointDisplays[1], Vec3(0, 1, -2));
    EXPECT_EQ(info->listOriginPointDisplays[4], Vec3(5, 0, 1));
    EXPECT_EQ(info->listOriginPointInsteads, (std::vector<Vec3>{Vec3(5, 1, 0)}));
}

TEST_F(TerrainInformationTest, RestartAtOnceResetsEverythingAndStartsEachObject) {
    auto* info = MakeSegment(2, 3);
    auto* barrier = With<BarrierController>(info->containDisplays, "Barrier", Vec3(0, 0, 9));
    // MakeSegment has already collected three displays, before the barrier was there. The lists
    // are emptied and collected again, giving four displays without doubles.
    info->listDisplays.clear();
    info->listInsteads.clear();
    info->GetStart();
    // Moved, hidden, shown the wrong way round since the last placement.
    for (auto* d : info->listDisplays) {
        // No object was built at this position, so a match with the origin points afterwards can
        // come only from Restart.
        d->transform().SetLocalPosition(Vec3(7));
        d->SetActive(false);
    }
    for (auto* s : info->listInsteads) s->transform().SetLocalPosition(Vec3(7));

    Modules::statusGame = StatusGame::play;  // close to the runner only during the run
    info->Restart(false);
    for (size_t i = 0; i < info->listDisplays.size(); ++i) {
        EXPECT_TRUE(info->listDisplays[i]->activeSelf());
        EXPECT_EQ(info->listDisplays[i]->transform().localPosition(),
                  info->listOriginPointDisplays[i]);
    }
    for (size_t i = 0; i < info->listInsteads.size(); ++i) {
        EXPECT_FALSE(info->listInsteads[i]->activeSelf());
        EXPECT_EQ(info->listInsteads[i]->transform().localPosition(),
                  info->listOriginPointInsteads[i]);
    }
    EXPECT_EQ(barrier->GetComponent<BarrierController>()->countCallStart, 1);
    EXPECT_TRUE(barrier->GetComponent<BarrierController>()->startNow);
    // Three items started once make 3. The barrier carries no ItemInformation and is passed over
    // here.
    int items = 0;
    for (auto* d : info->listDisplays)
        if (auto* item = d->GetComponent<ItemInformation>()) items += item->countCallStart;
    EXPECT_EQ(items, 3);
}

TEST_F(TerrainInformationTest, DecorationFollowsTheReducedEffectSetting) {
    const std::pair<int, bool> cases[] = {{0, true}, {1, true}, {2, false}};
    for (auto [reduced, shown] : cases) {
        auto* info = MakeSegment(0, 1);
        info->objectTwoSide = Child(info->gameObject(), "ObjectTwoSide");
        // Begins in the opposite state, so a Restart that left the decoration alone would fail.
        info->objectTwoSide->SetActive(!shown);
        Modules::reducedEffect = reduced;
        // The result is read with no frame in between: even a spread reset switches the decoration
        // within the call.
        info->Restart(true);
        EXPECT_EQ(info->objectTwoSide->activeSelf(), shown) << reduced;
    }
}

TEST_F(TerrainInformationTest, SpreadResetDoesTenStepsPerFrame) {
    // Three substitutes, one switch and 25 displays make 29 steps: 10 in the first frame, 10 in
    // the second and 9 in the third, so the started displays read 6, 16 and 25.
    auto* info = MakeSegment(3, 25);
    for (auto* s : info->listInsteads) s->SetActive(true);
    Frame();  // behaviours start
    info->Restart(true);
    EXPECT_TRUE(info->startReset);
    EXPECT_EQ(Started(info), 0);
    // Frame 1: three substitutes, the switch to the displays, six displays.
    Frame();
    EXPECT_EQ(HiddenInsteads(info), 3);
    EXPECT_EQ(Started(info), 6);
    Frame();
    EXPECT_EQ(Started(info), 16);
    Frame();
    EXPECT_EQ(Started(info), 25);
    EXPECT_FALSE(info->startReset);
    Frame();
    EXPECT_EQ(Started(info), 25);  // done: nothing started twice
}

TEST_F(TerrainInformationTest, PoolBuildsOneInstancePerCodePosition) {
    // A00 is asked for twice and needs two separate instances, so two templates yield three
    // objects.
    BuildPool({Segment("A00", 10), Segment("B00", 12)}, {{"A00", "B00", "A00"}});
    EXPECT_EQ(pool->totalObject, 3);
    EXPECT_FLOAT_EQ(pool->GetPercent(), 1.0f);
    ASSERT_EQ(pool->listUseTerrain.size(), 1u);
    const auto& list = pool->listUseTerrain[0].listTerrain;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(list[0], list[2]);
    const std::string codes[] = {"A00", "B00", "A00"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(list[i], nullptr);
        EXPECT_EQ(list[i]->GetComponent<TerrainInformation>()->codeTerrain, codes[i]);
        EXPECT_FALSE(list[i]->activeSelf());
        EXPECT_EQ(list[i]->transform().parent(), &pool->transform());
    }
}

TEST_F(TerrainInformationTest, PoolBuildCollectsEachInstancesObjects) {
    TrackLibrary library;
    ASSERT_EQ(library.Load(AssetDir()), "");
    BuildPool(library);
    for (const auto& scene : pool->listUseTerrain)
        for (auto* segment : scene.listTerrain) {
            auto* info = segment->GetComponent<TerrainInformation>();
            ASSERT_NE(info, nullptr);
            // Every shipped segment is expected to have displays, so an empty list points to an
            // instance whose objects were not collected.
            EXPECT_FALSE(info->listDisplays.empty()) << info->codeTerrain;
            EXPECT_EQ(info->listDisplays.size(), info->listOriginPointDisplays.size());
        }
}

}  // namespace
}  // namespace zarvel::test
