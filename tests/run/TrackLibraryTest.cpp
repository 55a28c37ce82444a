/*
 * Tests the track content and the library that loads it, from JSON text to built segments, pool
 * and controller. The fixture loads the shipped files before each test, and the content tests hold
 * them to rules on variety, fairness, difficulty and pace. Tests of refusals and of the fairness
 * checks feed small JSON texts from Segments and Scenes to a library of their own through
 * LoadText, so the shipped content stays as loaded. Load and LoadText both answer with an empty
 * string on success and an error text otherwise.
 */
#include <map>
#include <set>

#include "TrackFixture.h"
#include "run/BarrierController.h"
#include "run/BarrierInformation.h"
#include "run/ItemInformation.h"

namespace zarvel::test {
namespace {

using platform::GameObject;

class TrackLibraryTest : public TrackFixture {
protected:
    // The base reset comes first, so loading starts from default registry values. A failed
    // assertion here keeps the test body from running on an empty library.
    void SetUp() override {
        TrackFixture::SetUp();
        ASSERT_EQ(library.Load(AssetDir()), "");
    }
    TrackLibrary library;
};

// Small content to break on purpose: one theme, templates given, one scene of them.
std::string Segments(const std::string& templates, const std::string& kinds = "{}") {
    // Both arguments are pasted in as raw JSON: templates is a comma-separated run of objects, and
    // kinds a whole object. The only theme is t, so a template naming another one is refused.
    return R"({"kinds": )" + kinds + R"(, "themes": {"t": {"colors": {"floor": "#102030"}}},
              "templates": [)" +
           templates + "]}";
}
std::string Scenes(const std::string& codes, const std::string& extra = "") {
    // With 2 segments in front and 1 behind, a scene needs more than 2 codes, which makes "A",
    // "A", "A" the shortest one accepted. The extra text lands inside the scenes array after the
    // first scene, so it has to begin with a comma.
    return R"({"controller": {"maxShowTerrainFront": 2, "maxShowTerrainBack": 1, "numEditSpeed": 40},
              "scenes": [{"name": "s", "codes": [)" +
           codes + "]}" + extra + "]}";
}
// The smallest template the loader takes: a code, a theme and a length, with no objects.
const char* kPlain = R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36})";

TEST_F(TrackLibraryTest, ContentHasTheScenesAndTemplatesARunNeeds) {
    EXPECT_GE(library.templates().size(), 30u);
    int normal = 0, bonus = 0;
    std::set<std::string> themes;
    for (const auto& s : library.scenes()) {
        if (s.bonus) {
            ++bonus;
            // Strictly more codes than the back count plus one: a back count of 1 asks for at
            // least 3. Normal scenes are measured against the front count instead.
            EXPECT_GT(s.codes.size(), size_t(library.tuning().maxShowTerrainBack) + 1) << s.name;
        } else {
            ++normal;
            EXPECT_GE(s.codes.size(), 10u) << s.name;
            EXPECT_GT(s.codes.size(), size_t(library.tuning().maxShowTerrainFront)) << s.name;
            themes.insert(s.theme);
        }
        // Other tests here use the result of FindTemplate without a null check, so a code that
        // leads nowhere should be caught by this one.
        for (const auto& code : s.codes) EXPECT_NE(library.FindTemplate(code), nullptr) << code;
    }
    EXPECT_GE(normal, 3);
    EXPECT_EQ(bonus, 2);
    // The set drops duplicates, so its size equals the number of normal scenes only when no two of
    // them share a theme.
    EXPECT_EQ(themes.size(), size_t(normal));      // every city looks different
    EXPECT_FALSE(library.scenes().front().bonus);  // saved progress starts in scene 0
    // Each normal theme brings its own colours.
    std::set<unsigned> floors;
    for (const auto& name : themes) {
        const auto& colors = library.themes().at(name).colors;
        for (const char* key : {"floor", "sky", "fog"})
            EXPECT_TRUE(colors.count(key)) << name << key;
        const auto c = colors.at("floor");
        // Red, green and blue are packed into separate bytes of one number, so two floors fall
        // together in the set only when all three channels match.
        floors.insert(unsigned(c.r * 255) << 16 | unsigned(c.g * 255) << 8 | unsigned(c.b * 255));
    }
    EXPECT_EQ(floors.size(), themes.size());
}

TEST_F(TrackLibraryTest, ContentHasEveryKindOfTrackPiece) {
    std::map<std::string, int> kinds;
    int substitutes = 0, coinRows = 0, twoSide = 0, groups = 0, replaceable = 0;
    for (const auto& t : library.templates()) {
        // A std::function with a name of its own, because the body calls itself for the children.
        // Without that step a train inside a group would go uncounted.
        std::function<void(const std::vector<TrackObjectDesc>&)> count = [&](const auto& list) {
            for (const auto& o : list) {
                ++kinds[o.kind];
                count(o.children);
            }
        };
        for (auto* l : {&t.ground, &t.containDisplays, &t.containInsteads, &t.coinDisplays,
                        &t.listObjectChilds})
            count(*l);
        // Counts templates that have substitutes, as the two lines for objectTwoSide and
        // listObjectChilds do for theirs, while coinRows adds up the rows themselves.
        substitutes += int(!t.containInsteads.empty());
        coinRows += int(t.coinDisplays.size());
        twoSide += int(!t.objectTwoSide.empty());
        groups += int(!t.listObjectChilds.empty());
        // A replacement list with a chance of 0 does not count, nor does a chance without a list.
        replaceable += int(!t.listTerrainRan.empty() && t.percentRan > 0);
    }
    for (const char* k : {"floor", "rail", "roof", "barrierLow", "barrierHigh", "barrierBlock",
                          "train", "trainRamp", "wallLeft", "wallRight", "coin", "key", "powerUp",
                          "tunnelStart", "tunnelEnd"})
        EXPECT_GT(kinds[k], 0) << k;
    EXPECT_GT(substitutes, 0);
    EXPECT_GT(coinRows, 30);
    // Unlike the other totals this one is exact: every template must bring side decoration.
    EXPECT_EQ(twoSide, int(library.templates().size()));
    EXPECT_GT(groups, 0);
    EXPECT_GT(replaceable, 5);
}

TEST_F(TrackLibraryTest, ContentIsFair) {
    // Each problem becomes a failure of its own, so a single run shows them all.
    const auto problems = library.CheckFairness(Modules::maxSpeedGame);
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST_F(TrackLibraryTest, EveryRowLeavesAWayThroughAtTopSpeed) {
    // Problems here concern segments in the order a scene joins them, which a look at one template
    // alone cannot show.
    for (const auto& p : library.CheckRows(Modules::maxSpeedGame, {})) ADD_FAILURE() << p;
}

TEST_F(TrackLibraryTest, ARowWithNoWayThroughNamesItsSceneCodesAndMoment) {
    // The objects go into A, which is 60 long; B is empty and 36 long. Both tracks below therefore
    // differ only in what stands at z 16 of A.
    auto row = [](const std::string& objects) {
        return Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 60,
                            "containDisplays": [)" +
                        objects + R"(]}, {"codeTerrain": "B", "theme": "t", "lengthTerrain": 36})");
    };
    // A jump in the only open lane: a way through.
    TrackLibrary open;
    ASSERT_EQ(open.LoadText(row(R"({"kind": "barrierBlock", "lane": -1, "z": 16},
                                   {"kind": "barrierBlock", "lane": 0, "z": 16},
                                   {"kind": "barrierLow", "lane": 1, "z": 16})"),
                            Scenes(R"("A", "B", "B")")),
              "");
    EXPECT_TRUE(open.CheckRows(1.5f, {}).empty());
    // Two trains and a block: none.
    TrackLibrary shut;
    ASSERT_EQ(shut.LoadText(row(R"({"kind": "barrierBlock", "lane": -1, "z": 16},
                                   {"kind": "barrierBlock", "lane": 0, "z": 16},
                                   {"kind": "barrierBlock", "lane": 1, "z": 16})"),
                            Scenes(R"("A", "B", "B")")),
              "");
    const auto problems = shut.CheckRows(1.5f, {});
    // Asserted rather than expected, because the first problem is read right after.
    ASSERT_FALSE(problems.empty());
    // The text gives the scene name, the codes joined so far and the moment. Matching stops after
    // 0.7, so further digits may follow.
    EXPECT_NE(problems[0].find("s: A, B: no way through after 0.7"), std::string::npos)
        << problems[0];
}

TEST_F(TrackLibraryTest, EarlyCodesAreOpenAndDifficultyGrows) {
    const int front = library.tuning().maxShowTerrainFront;
    for (const auto& s : library.scenes()) {
        // Bonus scenes are left out of both the menu rule and the rule of growing difficulty.
        if (s.bonus) continue;
        // The tutorial and the menu start from the first codes: all of them menu-fit.
        for (int i = 0; i < front; ++i)
            EXPECT_TRUE(library.FindTemplate(s.codes[size_t(i)])->supportMenu) << s.name;
        // Integer division gives the later half the odd segment: 11 codes split into 5 and 6.
        // Averages per segment are compared below, so the uneven split does not tip the result.
        const size_t half = s.codes.size() / 2;
        double early = 0, late = 0;
        for (size_t i = 0; i < s.codes.size(); ++i)
            (i < half ? early : late) +=
                TrackLibrary::CountObstacles(*library.FindTemplate(s.codes[i]));
        EXPECT_LT(early / double(half), late / double(s.codes.size() - half)) << s.name;
        // The ends are compared as well, since a scene could pass on averages and still open with
        // its hardest segment. Equal counts are allowed here.
        EXPECT_LE(TrackLibrary::CountObstacles(*library.FindTemplate(s.codes.front())),
                  TrackLibrary::CountObstacles(*library.FindTemplate(s.codes.back())));
    }
    // Replacements stay menu-fit where the original is, so the menu row never grows obstacles.
    for (const auto& t : library.templates())
        for (const auto& code : t.listTerrainRan)
            if (t.supportMenu) {
                // The rule runs one way: a template that is not menu-fit may be replaced by either
                // sort.
                EXPECT_TRUE(library.FindTemplate(code)->supportMenu) << t.codeTerrain;
            }
}

TEST_F(TrackLibraryTest, TuningPassesASegmentInAboutASecondAndClimbs) {
    const TrackTuning& t = library.tuning();
    float total = 0;
    int n = 0;
    for (const auto& s : library.scenes())
        for (const auto& code : s.codes) {
            // Added per use and not per template, so a segment that appears in five places weighs
            // five times in the mean length.
            total += library.FindTemplate(code)->lengthTerrain;
            ++n;
        }
    const float startSpeed =
        t.numEditSpeed * Modules::speedGame;  // registry default at a run's start
    // Mean length divided by units per second. As an example, a length of 36 at 40 units per
    // second takes 0.9 s, inside the allowed band.
    const float secondsPerSegment = total / float(n) / startSpeed;
    EXPECT_GT(secondsPerSegment, 0.8f);
    EXPECT_LT(secondsPerSegment, 1.5f);
    // From the start to the top speed in two to four minutes.
    const float seconds =
        (Modules::maxSpeedGame - Modules::speedGame) / t.stepSpeedMove * t.timeChangeSpeed;
    // The gap in speed divided by the step gives the number of steps, and each takes
    // timeChangeSpeed seconds. A gap of 1 in steps of 0.01 every 2 s would take 200 s, which
    // passes.
    EXPECT_GT(seconds, 120.f);
    EXPECT_LT(seconds, 240.f);
}

TEST_F(TrackLibraryTest, PrefabBuildsTheSegmentTreeWithItsData) {
    // Stands in for the real decoration and counts calls by kind. Its checks run inside Decorate,
    // so the name and the layer must be set on the object before the library hands it over.
    struct Counting : TrackDecoration {
        std::map<std::string, int> decorated;
        void Decorate(GameObject* go, const TrackObjectDesc& d) override {
            ++decorated[d.kind];
            EXPECT_EQ(go->name(), d.name);
            // An object whose layer name is not defined is expected on layer 0, hence the lower
            // bound.
            EXPECT_EQ(go->layer(), std::max(0, platform::Layers::NameToLayer(d.layer))) << d.name;
        }
    } counting;
    // Has to happen before Build, since the decoration is called while the tree is being made;
    // published later, the counts would stay empty.
    TrackDecoration::Publish(&counting);
    auto& decorated = counting.decorated;
    const TrackTemplateDesc* t = library.FindTemplate("D08");  // ramp onto a train
    ASSERT_NE(t, nullptr);
    GameObject* root = library.MakePrefab(*t).Build(nullptr);
    auto* info = root->GetComponent<TerrainInformation>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->codeTerrain, "D08");
    EXPECT_FLOAT_EQ(info->lengthTerrain, t->lengthTerrain);
    EXPECT_FALSE(info->supportMenu);
    EXPECT_EQ(info->listTerrainRan, t->listTerrainRan);
    // The holder pointers must lead to the children of this very tree, since GetStart collects
    // through them and not by name.
    EXPECT_EQ(info->containDisplays, root->transform().Find("ContainDisplays")->gameObject());
    EXPECT_EQ(info->coinDisplays, root->transform().Find("CoinDisplays")->gameObject());
    EXPECT_EQ(info->objectTwoSide, root->transform().Find("ObjectTwoSide")->gameObject());
    // One group, holding both the ramp and the train that are looked up by path below.
    ASSERT_EQ(info->listObjectChilds.size(), 1u);

    const int barrierLayer = platform::Layers::NameToLayer("MCG-Barrier");
    const int terrainLayer = platform::Layers::NameToLayer("MCG-Terrain");
    auto* floor = root->transform().Find("Floor")->gameObject();
    EXPECT_EQ(floor->layer(), terrainLayer);
    // Ground is told from obstacles by more than its layer: the floor must carry no
    // BarrierInformation, while the walls and the ramp must.
    EXPECT_EQ(floor->GetComponent<BarrierInformation>(), nullptr);
    auto* wall = root->transform().Find("WallLeft")->gameObject();
    ASSERT_NE(wall->GetComponent<BarrierInformation>(), nullptr);
    EXPECT_TRUE(wall->GetComponent<BarrierInformation>()->isWallLeft);
    EXPECT_EQ(wall->layer(), barrierLayer);
    auto* ramp = root->transform().Find("TrainGroup/TrainRamp")->gameObject();
    auto* rampInfo = ramp->GetComponent<BarrierInformation>();
    ASSERT_NE(rampInfo, nullptr);
    EXPECT_EQ(rampInfo->typeBarrier, TypeBarrier::neverFall);
    EXPECT_TRUE(rampInfo->neverDestroy);
    // The ramp names itself as its parent barrier, so code following that pointer ends at the same
    // object.
    EXPECT_EQ(rampInfo->parentBarrier, ramp);
    auto* train = root->transform().Find("TrainGroup/Train")->gameObject();
    ASSERT_NE(train->GetComponent<BarrierController>(), nullptr);
    EXPECT_FLOAT_EQ(train->GetComponent<BarrierController>()->lengthBarrier, 20);
    // Local to TrainGroup, so moving the group would not change this value.
    EXPECT_EQ(train->transform().localPosition(), platform::Vec3(0, 2.2f, 2));
    auto* row = root->transform().Find("CoinDisplays/UpRamp")->gameObject();
    // More than two coins, so that the first and the last, compared below for height, are
    // different objects with something between them.
    ASSERT_GT(row->transform().childCount(), 2);
    auto* coin = row->transform().GetChild(0)->gameObject();
    ASSERT_NE(coin->GetComponent<ItemInformation>(), nullptr);
    EXPECT_EQ(coin->GetComponent<ItemInformation>()->typeItem, TypeItems::coin);
    // The ramp's coins climb with it.
    EXPECT_LT(coin->transform().localPosition().y,
              row->transform().GetChild(row->transform().childCount() - 1)->localPosition().y);
    // Segment and holder are in the list because the root and the holders are decorated too, not
    // just the visible pieces. A kind that never came up reads as 0 from the map and fails.
    for (const char* kind : {"segment", "holder", "floor", "rail", "wallLeft", "wallRight", "train",
                             "trainRamp", "barrierLow", "coin", "building"})
        EXPECT_GT(decorated[kind], 0) << kind;

    // No pool takes part in this test, so it calls GetStart itself before looking at listDisplays.
    info->GetStart();
    // The group's children are displays, the ramp and the train among them.
    EXPECT_NE(std::find(info->listDisplays.begin(), info->listDisplays.end(), ramp),
              info->listDisplays.end());
    EXPECT_NE(std::find(info->listDisplays.begin(), info->listDisplays.end(), train),
              info->listDisplays.end());
}

TEST_F(TrackLibraryTest, AlternativeContentIsWiredByPath) {
    const TrackTemplateDesc* t = library.FindTemplate("D04");
    GameObject* root = library.MakePrefab(*t).Build(nullptr);
    auto* barrier = root->transform()
                        .Find("ContainDisplays/BarrierMid")
                        ->gameObject()
                        ->GetComponent<BarrierController>();
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->percentShow, 80);
    // The content names the substitute by a path in text; after the build it must be a pointer to
    // the child of this same root.
    EXPECT_EQ(barrier->objectOther,
              root->transform().Find("ContainInsteads/CoinsInstead")->gameObject());
}

TEST_F(TrackLibraryTest, FillsThePoolAndTheController) {
    BuildPool(library);
    size_t total = 0;
    for (const auto& s : library.scenes()) total += s.codes.size();
    // Counts uses of codes, not templates: a code used in two places needs two instances.
    EXPECT_EQ(pool->totalObject, int(total));
    // The pool must keep the library's scene order, because the controller picks scenes by index.
    // Asserted so that the loops below stay within the list.
    ASSERT_EQ(pool->listUseTerrain.size(), library.scenes().size());
    for (size_t s = 0; s < library.scenes().size(); ++s)
        for (size_t i = 0; i < library.scenes()[s].codes.size(); ++i)
            EXPECT_EQ(pool->listUseTerrain[s]
                          .listTerrain[i]
                          ->GetComponent<TerrainInformation>()
                          ->codeTerrain,
                      library.scenes()[s].codes[i]);
    // Made with empty lists, so the indexes checked below can only come from FillController.
    MakeController({});
    library.FillController(*controller);
    // These are positions in the shipped scene list, three normal scenes followed by two bonus
    // ones. Adding or moving a scene there means changing both expectations.
    EXPECT_EQ(controller->listIndexScenesNormal, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(controller->listIndexScenesBonus, (std::vector<int>{3, 4}));
    EXPECT_FLOAT_EQ(controller->numEditSpeed, library.tuning().numEditSpeed);
    EXPECT_FLOAT_EQ(controller->stepSpeedMove, library.tuning().stepSpeedMove);
    EXPECT_EQ(controller->originMaxShowFront, library.tuning().maxShowTerrainFront);
}

TEST_F(TrackLibraryTest, BadContentIsRefusedWithTheFileAndTheItem) {
    // Every text in expected must appear in the one error, usually the file, the path to the item
    // and the reason, so that whoever edits the content can find the place.
    struct Case {
        std::string segments, scenes;
        std::vector<std::string> expected;
    };
    const std::string plainScene = Scenes(R"("A", "A", "A")");
    // Each entry spoils one thing and leaves the rest valid. The coin row from 0 to 900 in steps
    // of 1 asks for about 900 coins where 200 is the limit, and the scene with two codes fails
    // because it needs more than the front count of 2.
    const Case cases[] = {
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36,
                      "containDisplays": [{"kind": "rocket", "z": 0}]})"),
         plainScene,
         {"segments.json", "templates.A.containDisplays[0].kind", "unknown object kind 'rocket'"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": "long"})"),
         plainScene,
         {"segments.json", "templates.A.lengthTerrain", "must be a number"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": -4})"),
         plainScene,
         {"templates.A.lengthTerrain", "must lie between"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36, "percentRan": 101})"),
         plainScene,
         {"templates.A.percentRan"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36,
                      "containDisplays": [{"kind": "barrierLow", "position": [0, 1e30, 0]}]})"),
         plainScene,
         {"containDisplays[0].position[1]"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36,
                      "containDisplays": [{"kind": "barrierLow", "lane": 2}]})"),
         plainScene,
         {"containDisplays[0].lane"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36,
                      "coinDisplays": [{"from": 0, "to": 900, "step": 1}]})"),
         plainScene,
         {"coinDisplays[0]", "more than 200"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36,
                      "containDisplays": [{"kind": "barrierLow", "controller": {"objectOther": "Nowhere"}}]})"),
         plainScene,
         {"templates.A", "objectOther 'Nowhere'"}},
        {Segments(R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36, "spin": 3})"),
         plainScene,
         {"templates.A", "unknown field 'spin'"}},
        {Segments(R"({"codeTerrain": "A", "theme": "dusk", "lengthTerrain": 36})"),
         plainScene,
         {"no theme named 'dusk'"}},
        {Segments(std::string(kPlain) + "," + kPlain), plainScene, {"templates.A", "used twice"}},
        {Segments(
             R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36, "listTerrainRan": ["Q"]})"),
         plainScene,
         {"listTerrainRan", "'Q'"}},
        {Segments(kPlain, R"({"floor": {"color": "#12345"}})"), plainScene, {"kinds.floor.color"}},
        {Segments(kPlain), Scenes(R"("A", "B", "A")"), {"scenes.json", "scenes.s.codes[1]", "'B'"}},
        {Segments(kPlain), Scenes(R"("A", "A")"), {"scenes.json", "scenes.s.codes", "more than 2"}},
        {Segments(kPlain),
         Scenes(R"("A", "A", "A")", R"(, {"name": "b", "bonus": true, "codes": ["A", "A"]})"),
         {"scenes.b.codes", "more than 2"}},
        {Segments(kPlain),
         R"({"scenes": [{"name": "b", "bonus": true, "codes": ["A", "A", "A", "A", "A", "A"]}]})",
         {"at least one normal scene"}},
        {Segments(kPlain),
         R"({"controller": {"numEditSpeed": -1}, "scenes": []})",
         {"controller.numEditSpeed"}},
        {"{\"templates\": [", plainScene, {"segments.json", "not valid JSON"}},
        {std::string(TrackLibrary::kMaxFileBytes + 1, ' '),
         plainScene,
         {"segments.json", "larger than"}},
    };
    for (const auto& c : cases) {
        // A new library for each case, so nothing from an earlier load can affect the result.
        TrackLibrary bad;
        const std::string error = bad.LoadText(c.segments, c.scenes);
        for (const auto& part : c.expected)
            EXPECT_NE(error.find(part), std::string::npos) << error << " / " << part;
        // A refused load must leave both lists empty, even when the segments were in order and
        // only the scenes were at fault. Callers never get half of the content.
        EXPECT_TRUE(bad.templates().empty());
        EXPECT_TRUE(bad.scenes().empty());
    }
    // The counterpart to the cases above: the same helper texts load when nothing is spoiled, so
    // the refusals come from the changes and not from the helpers.
    TrackLibrary good;
    EXPECT_EQ(good.LoadText(Segments(kPlain), plainScene), "");
    EXPECT_EQ(good.templates().size(), 1u);
}

TEST_F(TrackLibraryTest, MissingFilesAreReportedByName) {
    TrackLibrary missing;
    // The test's own directory exists but holds no track files, so this is the case of a missing
    // file and not of a missing folder.
    const std::string error = missing.Load(dir.path());
    EXPECT_NE(error.find("segments.json"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

TEST_F(TrackLibraryTest, FairnessCheckFindsUnfairSegments) {
    // Menu support is off by default, so the rule about the middle lane touches only the case that
    // asks for it.
    auto segment = [](const std::string& objects, bool menu = false) {
        return R"({"codeTerrain": "A", "theme": "t", "lengthTerrain": 36, "supportMenu": )" +
               std::string(menu ? "true" : "false") + R"(, "containDisplays": [)" + objects + "]}";
    };
    // Objects are placed around the middle of a segment 36 long, which ends at z 18. The train at
    // z 14 is 20 long and reaches 24, so it sticks out. At speed 1.5 and numEditSpeed 40 the track
    // moves 60 units per second, so barriers at z -4 and 2 come 0.1 s apart, under the required
    // 0.3 s.
    const std::pair<std::string, std::string> cases[] = {
        {segment(
             R"({"kind": "barrierBlock", "lane": -1, "z": 0}, {"kind": "barrierBlock", "lane": 0, "z": 0},
                    {"kind": "barrierBlock", "lane": 1, "z": 0})"),
         "all three lanes are blocked"},
        {segment(
             R"({"kind": "barrierLow", "lane": -1, "z": 0}, {"kind": "barrierHigh", "lane": 0, "z": 0},
                    {"kind": "barrierLow", "lane": 1, "z": 0})"),
         "different gestures"},
        {segment(R"({"kind": "train", "lane": -1, "z": 0}, {"kind": "train", "lane": 0, "z": 0},
                    {"kind": "barrierBlock", "lane": 1, "z": 0})"),
         "all three lanes are blocked"},
        {segment(
             R"({"kind": "barrierLow", "lane": 0, "z": -4}, {"kind": "barrierHigh", "lane": 0, "z": 2})"),
         "less than 0.3 s apart"},
        {segment(R"({"kind": "barrierLow", "lane": 1, "z": 16})"), "too near an end"},
        {segment(R"({"kind": "barrierLow", "lane": 0, "z": 4})", true),
         "middle lane within 30 units"},
        {segment(R"({"kind": "train", "lane": 1, "z": 14, "size": [3.8, 4.4, 20]})"), "sticks out"},
        {segment(R"({"kind": "barrierBlock", "lane": 1, "z": 0, "size": [4, 4.5, 1.2], "y": 2.25},
                    {"kind": "coin", "lane": 1, "z": 0, "y": 1})"),
         "sits inside a barrierBlock"},
    };
    for (const auto& [templ, expected] : cases) {
        TrackLibrary lib;
        // Unfair content still loads without an error. Fairness is a separate check, and a caller
        // who skips it will not hear of these problems.
        ASSERT_EQ(lib.LoadText(Segments(templ), Scenes(R"("A", "A", "A")")), "");
        const auto problems = lib.CheckFairness(1.5f);
        // The wanted text may be anywhere in the list, since the short test scene can raise
        // problems of its own.
        bool found = false;
        for (const auto& p : problems) found = found || p.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << expected;
    }
    // A ramp makes the train a way through.
    TrackLibrary lib;
    // The ramp covers z -12 to -2 and the train -2 to 18, so they meet without a gap and end with
    // the segment. Both side lanes are blocked, which leaves the climb over the train as the only
    // way.
    ASSERT_EQ(
        lib.LoadText(
            Segments(segment(R"({"kind": "trainRamp", "lane": 0, "z": -7, "size": [3.8, 4.4, 10]},
                                                {"kind": "train", "lane": 0, "z": 8, "size": [3.8, 4.4, 20]},
                                                {"kind": "barrierBlock", "lane": -1, "z": 0},
                                                {"kind": "barrierBlock", "lane": 1, "z": 0})")),
            Scenes(R"("A", "A", "A")")),
        "");
    // Problems of the segment itself begin with its code, so the search is held to position 0 and
    // the others are passed over.
    for (const auto& p : lib.CheckFairness(1.5f))
        if (p.rfind("A: ", 0) == 0)
            ADD_FAILURE() << p;  // the short fixture row is not the point here
}

}  // namespace
}  // namespace zarvel::test
