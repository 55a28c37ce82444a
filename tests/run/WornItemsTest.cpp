// The models the runner wears: every power-up model and the hoverboard on the right bone of
// each of the seven bodies, found again by name, and the spare board on the back.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "run/CheckUseSkis.h"
#include "runner/RunnerFixture.h"
#include "state/ItemAddHero.h"

namespace zarvel::test {
namespace {

using platform::GameObject;
using platform::Vec3;

// Compares axis by axis within 1e-4, since positions and scales that come out of float arithmetic
// need not match to the last bit. The message carries the axis index, 0 to 2, so a failure shows
// which component is off.
void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-4f) << what << " axis " << k;
}

// Adds the worn-item and board templates to the runner scene. The two template lists are built
// once per test and looked up by name through Template().
class WornItems : public RunnerTest {
public:
    void SetUp() override {
        RunnerTest::SetUp();
        Modules::containMesItems = GameObject::Create("ContainMesItems");
        items = catalogue.MakeItemTemplates(nullptr);
        boards = catalogue.MakeBoardTemplates(nullptr);
        // Template() pairs items[i] with wornItems()[i] by index, so the two lists must have the
        // same length. A fatal failure here keeps the test body from running at all.
        ASSERT_EQ(items.size(), catalogue.wornItems().size());
        ASSERT_FALSE(boards.empty());
    }
    // Walks the catalogue's entries and returns the template at the same index. A board is not
    // found that way, so "Skis" falls through to the first board; any other unknown name gives
    // nullptr, which callers must check.
    GameObject* Template(const std::string& name) {
        for (size_t i = 0; i < items.size(); ++i)
            if (catalogue.wornItems()[i].name == name) return items[i];
        return name == "Skis" ? boards[0] : nullptr;
    }
    std::vector<GameObject*> items, boards;
};

// Where each model must end up on a character standing at the origin facing +z (its left
// side at -x): the bone, and a box its world position must lie in.
struct Placement {
    // Serves twice: it picks the template, and it is the name the worn copy gets, by which it is
    // later found, hidden and removed.
    const char* name;
    const char* bone;
    // Both corners count as inside. For example ShoeLeft needs x from -0.4 to -0.05 and ShoeRight
    // from 0.05 to 0.4, so swapped feet fail on axis 0.
    Vec3 lo, hi;
};
// Rocket's z may not exceed -0.25, which keeps it behind the character. Cable and Skis share one
// small box around the origin because both hang on the same bone.
const Placement kPlacements[] = {
    {"ShoeLeft", "footL", {-0.4f, -0.1f, -0.2f}, {-0.05f, 0.35f, 0.4f}},
    {"ShoeRight", "footR", {0.05f, -0.1f, -0.2f}, {0.4f, 0.35f, 0.4f}},
    {"Magnet", "handR", {0.2f, 0.6f, -0.3f}, {0.9f, 1.6f, 0.5f}},
    {"Rocket", "back", {-0.2f, 1.1f, -1.0f}, {0.2f, 2.1f, -0.25f}},
    {"Cable", "boardPoint", {-0.05f, -0.05f, -0.05f}, {0.05f, 0.1f, 0.05f}},
    {"Skis", "boardPoint", {-0.05f, -0.05f, -0.05f}, {0.05f, 0.1f, 0.05f}},
};

TEST_F(WornItems, EveryBodyWearsEveryModelOnItsBoneAsItsEntrySays) {
    ASSERT_EQ(catalogue.characters().size(), 7u);
    // A set, so two characters sharing a body code collapse into one entry and the count at the
    // end drops below seven.
    std::set<std::string> bodies;
    for (const auto& ch : catalogue.characters()) {
        bodies.insert(ch.codeBody);
        GameObject* hero = platform::Instantiate(ch.prefab, nullptr);
        for (const Placement& p : kPlacements) {
            const std::string what = ch.title + " " + p.name;
            GameObject* model = Template(p.name);
            ASSERT_NE(model, nullptr) << what;
            const SetupItemBody* setup = model->GetComponent<ItemAddHero>()->Find(ch.codeBody);
            // Fatal, because the entry is dereferenced in the checks that follow.
            ASSERT_NE(setup, nullptr) << what << ": no entry for body " << ch.codeBody;
            EXPECT_EQ(setup->nameBoneAdd, p.bone) << what;

            // The last argument turns on scaling by the entry. The result is the model's own scale
            // times the entry's, as the 2 x 0.5 case further down shows, so the scale check below
            // also needs catalogue models whose own scale is 1.
            GameObject* worn =
                Modules::SetModelUseItem(&hero->transform(), ch.codeBody, model, p.name, true);
            ASSERT_NE(worn, nullptr) << what;
            EXPECT_EQ(worn->name(), p.name);
            ASSERT_NE(worn->transform().parent(), nullptr);
            EXPECT_EQ(worn->transform().parent()->gameObject()->name(), p.bone) << what;
            // The bone's name alone would also match a bone of some other hierarchy; this ties the
            // model to this very character.
            EXPECT_TRUE(worn->transform().IsChildOf(&hero->transform())) << what;
            ExpectNear(worn->transform().localPosition(), setup->localPoint, what + " point");
            const platform::Quat want = platform::EulerDegrees(setup->localAngle);
            // A quaternion and its negation describe the same rotation, so the dot product may
            // come out as 1 or -1. Taking the absolute value accepts both.
            EXPECT_NEAR(std::abs(glm::dot(worn->transform().localRotation(), want)), 1.f, 1e-4f)
                << what << " angle";
            ExpectNear(worn->transform().localScale(), setup->localScale, what + " scale");
            // The world position also depends on where the bone sits in the body, which the local
            // values checked above cannot show.
            const Vec3 at = worn->transform().position();
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(at[k], p.lo[k]) << what << " axis " << k;
                EXPECT_LE(at[k], p.hi[k]) << what << " axis " << k;
            }

            // Found again by name: hidden, then taken off the bone at once.
            EXPECT_EQ(Modules::HideModelUseItem(&hero->transform(), p.name), worn);
            EXPECT_FALSE(worn->activeSelf());
            Modules::RemoveModelUseItem(&hero->transform(), p.name);
            // No frame runs between the removal and this lookup, so a removal that only took
            // effect at the end of the frame would fail here.
            EXPECT_EQ(Modules::GetChildGameObject(hero, p.name), nullptr) << what;
        }
        GameObject::Destroy(hero);
    }
    EXPECT_EQ(bodies.size(), 7u) << "each character has a body of its own";
}

// The bodies differ in size, and what they wear follows: a small body's sneakers are
// smaller than a big body's.
TEST_F(WornItems, ModelsScaleWithTheBody) {
    auto* shoe = Template("ShoeLeft")->GetComponent<ItemAddHero>();
    // Both start outside any sensible scale, so the first body replaces them and the later ones
    // narrow the range from real values.
    float smallest = 1e9f, largest = 0;
    for (const auto& ch : catalogue.characters()) {
        const SetupItemBody* s = shoe->Find(ch.codeBody);
        ASSERT_NE(s, nullptr);
        smallest = std::min(smallest, s->localScale.x);
        largest = std::max(largest, s->localScale.x);
    }
    // Equal scales give a ratio of 1 and fail; scales of 1.0 and 1.2 would give 1.2 and pass.
    EXPECT_GT(largest / smallest, 1.1f);
}

// A small rig of our own: root/hips/handR, and a model template that wears on handR.
class WornItemRules : public ::testing::Test {
protected:
    void SetUp() override {
        root = GameObject::Create("Runner");
        auto* hips = GameObject::Create("hips", &root->transform());
        hand = GameObject::Create("handR", &hips->transform());
        // Set on the hand only, so that the later checks can tell that the worn model took over
        // its bone's layer.
        hand->SetLayer(5);
        model = GameObject::Create("MagnetTemplate");
        auto* add = model->AddComponent<ItemAddHero>();
        // The prefab is a function that builds the model under the parent it is given. Its own
        // scale of 2 makes the two scaling modes give different results, and the child "Tip" shows
        // whether the layer reaches below the model's top object.
        add->model = platform::Prefab("Horseshoe", [](platform::Transform* parent) {
            GameObject* go = GameObject::Create("Horseshoe", parent);
            go->transform().SetLocalScale({2, 2, 2});
            GameObject::Create("Tip", &go->transform());
            return go;
        });
        // B1 has two usable entries: the first gives 2 x 0.5 = 1 on the hand, the second would
        // give 2 x 3 = 6 on the hips, so a wrong pick shows in both parent and scale. B2 names a
        // bone the rig lacks.
        add->setupItem = {{"B1", "handR", {0, -0.1f, 0.1f}, {-90, 0, 0}, {0.5f, 0.5f, 0.5f}},
                          {"B1", "hips", {1, 1, 1}, {0, 0, 0}, {3, 3, 3}},
                          {"B2", "tail", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}};
    }
    void TearDown() override { platform::Engine::Shutdown(); }
    GameObject *root = nullptr, *hand = nullptr, *model = nullptr;
};

TEST_F(WornItemRules, TheFirstEntryOfTheBodyOnAnExistingBoneOrNothing) {
    struct Case {
        const char* body;
        bool withModel;
        bool autoScale;
        bool worn;
        Vec3 scale;
    };
    const Case cases[] = {
        {"B1", true, true, true, {1, 1, 1}},   // the first B1 entry: 2 x 0.5
        {"B1", true, false, true, {2, 2, 2}},  // the model's own scale kept
        {"B2", true, true, false, {}},         // no bone "tail"
        {"B3", true, true, false, {}},         // no entry
        {"B1", false, true, false, {}},        // no template
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.body) + (c.autoScale ? " auto" : " own");
        GameObject* worn = Modules::SetModelUseItem(
            &root->transform(), c.body, c.withModel ? model : nullptr, "Magnet", c.autoScale);
        // Compares only whether something was worn with what the case expects, so refusals are
        // tested as strictly as successes.
        ASSERT_EQ(worn != nullptr, c.worn) << what;
        if (!worn) {
            // A refused model must not be left behind anywhere in the rig.
            EXPECT_EQ(Modules::GetChildGameObject(root, "Magnet"), nullptr) << what;
            continue;
        }
        EXPECT_EQ(worn->transform().parent(), &hand->transform()) << what;
        ExpectNear(worn->transform().localScale(), c.scale, what);
        EXPECT_EQ(worn->layer(), 5) << what;
        EXPECT_EQ(Modules::GetChildGameObject(worn, "Tip")->layer(), 5) << what;
        Modules::RemoveModelUseItem(&root->transform(), "Magnet");
        // All cases share one rig. A leftover "Magnet" would be found by a later case that expects
        // none, so the hand must be empty before the next round.
        EXPECT_EQ(hand->transform().childCount(), 0) << what;
    }
    EXPECT_EQ(Modules::HideModelUseItem(&root->transform(), "Magnet"), nullptr);
    Modules::RemoveModelUseItem(&root->transform(), "Magnet");  // nothing to remove
    // Neither an absent name nor a null character may crash the removal.
    Modules::RemoveModelUseItem(nullptr, "Magnet");
}

TEST_F(WornItemRules, SetAllRendererStopsAtTheNamedChildren) {
    auto renderer = [](GameObject* go) { return go->AddComponent<platform::MeshRenderer>(); };
    auto* body = renderer(root);
    // Child 0 is the hips, because they were created first; "Skis" joins the root afterwards.
    auto* hips = renderer(root->transform().GetChild(0)->gameObject());
    auto* palm = renderer(hand);
    auto* skis = renderer(GameObject::Create("Skis", &root->transform()));
    Modules::SetAllRenderer(&root->transform(), {"Skis"}, false);
    EXPECT_FALSE(body->enabled());
    EXPECT_FALSE(hips->enabled());
    EXPECT_FALSE(palm->enabled());
    EXPECT_TRUE(skis->enabled());
    // Everything but the skis is off by now. Naming "hips" skips that whole branch, so the hand
    // below it stays off too, although it is not named itself.
    Modules::SetAllRenderer(&root->transform(), {"hips"}, true);
    EXPECT_TRUE(body->enabled());
    EXPECT_FALSE(hips->enabled());
    EXPECT_FALSE(palm->enabled());
}

// The spare board rides on the back while boards are in stock and none is underfoot.
TEST_F(WornItems, TheSpareBoardShowsOnlyWithBoardsInStockAndNoneUnderfoot) {
    HeroController* hero = SpawnRunner("007");
    hero->mySkis = boards[0];
    auto* check = hero->gameObject()->GetComponent<CheckUseSkis>();
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->boneControllSkis, nullptr);
    EXPECT_EQ(check->boneControllSkis->name(), "boardPoint");
    Modules::totalSkis = 0;
    Frames(3);
    // The board model may not exist yet or may exist hidden; the null test has to come first.
    EXPECT_TRUE(check->meshShowSkis == nullptr || !check->meshShowSkis->activeSelf());
    Modules::totalSkis = 2;
    Frames(3);
    ASSERT_NE(check->meshShowSkis, nullptr);
    EXPECT_TRUE(check->meshShowSkis->activeSelf());
    EXPECT_EQ(check->meshShowSkis->transform().parent()->gameObject()->name(), "back");
    hero->UseSkis();
    ASSERT_TRUE(Modules::useSkis);
    ASSERT_NE(hero->skisNow, nullptr);
    EXPECT_EQ(hero->skisNow->transform().parent(), &check->boneControllSkis->transform());
    Frames(3);
    // One board is still in stock here, so only the board in use can be the reason for hiding the
    // spare.
    EXPECT_FALSE(check->meshShowSkis->activeSelf()) << "the board is underfoot";
    hero->RemoveSkisItem(false);
    Frames(3);
    EXPECT_TRUE(check->meshShowSkis->activeSelf()) << "one board left in stock";
}

}  // namespace
}  // namespace zarvel::test
