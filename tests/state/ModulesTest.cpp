/*
 * Checks the helper functions and static fields of Modules: number parsing and rounding, terrain
 * points as text, object search, layers, date stamps, defaults and service links. The number tests
 * are tables of input and exact result, including odd results that callers may depend on. Modules
 * and the engine keep global state, so tests that change the time step, the scene or the service
 * bases put them back. The defaults are compared through the JSON dump, which therefore limits
 * what those tests can notice.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "StateFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "state/Modules.h"
#include "state/ModulesToJson.h"

namespace zarvel {
namespace {

using platform::GameObject;
using platform::PlayerPrefs;

// Each character adds its code minus '0' after the sum so far is multiplied by ten. A minus counts
// as 45 - 48 = -3, so "-5" gives -3 * 10 + 5 = -25, and "a" gives 97 - 48 = 49. One above INT_MAX
// wraps to INT_MIN.
TEST(IntParseFast, CountsEveryCharacterAsADigit) {
    const std::pair<const char*, int> cases[] = {
        {"0", 0},
        {"", 0},
        {"120", 120},
        {"007", 7},
        {"-5", -25},
        {"-", -3},
        {"a", 49},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Modules::IntParseFast(text), value) << text;
}

// The counterpart for stored values: a leading minus is a sign here, and the smallest int survives
// even though its positive form does not fit.
TEST(StoredInt, HonoursALeadingMinus) {
    const std::pair<const char*, int> cases[] = {
        {"-5", -5}, {"5", 5}, {"", 0}, {"-0", 0}, {"-2147483648", INT_MIN}};
    for (const auto& [text, value] : cases) EXPECT_EQ(Modules::ParseStoredInt(text), value) << text;
}

// A partial step counts as a whole one: 1 / 0.03 is 33.3 and gives 34. The float 0.02f lies
// slightly below 0.02, so a ceiling taken in double precision would give 51 steps for one second
// instead of 50.
TEST(SecondsToTimePerFrame, RoundsTheStepCountUp) {
    const struct {
        int seconds;
        float step;
        int steps;
    } cases[] = {{1, 0.02f, 50},   {1, 0.03f, 34}, {0, 0.02f, 0},     {3, 0.02f, 150},
                 {10, 0.03f, 334}, {2, 0.03f, 67}, {60, 0.02f, 3000}, {7, 0.1f, 70}};
    for (const auto& c : cases) {
        platform::Time::fixedDeltaTime = c.step;
        EXPECT_EQ(Modules::SecondsToTimePerFrame(c.seconds), c.steps) << c.seconds << " " << c.step;
    }
    // A zero step gives 0 steps rather than a division by zero.
    platform::Time::fixedDeltaTime = 0;
    EXPECT_EQ(Modules::SecondsToTimePerFrame(1), 0);
    // The step is global, so it is restored for the tests that run after this one.
    platform::Time::Reset();
}

// 0.5 and 2.5 go down while 1.5 goes up, since a half moves to the even side. NaN becomes 0, and
// values beyond int stop at its limits.
TEST(RoundHalfEven, TakesHalvesToTheEvenNeighbour) {
    const std::pair<double, long long> cases[] = {
        {0.5, 0},     {1.5, 2},       {2.5, 2}, {-0.5, 0},       {-1.5, -2},      {100.4, 100},
        {100.6, 101}, {-250.4, -250}, {NAN, 0}, {1e20, INT_MAX}, {-1e20, INT_MIN}};
    for (const auto& [v, r] : cases) EXPECT_EQ(Modules::RoundHalfEven(v), r) << v;
}

// The value times 1000 is rounded to a whole number: 0.0015 becomes 2, and -0.0001 becomes 0
// without a minus, so "-0" never reaches the store.
TEST(TerrainPoint, StoresThousandthsWithASign) {
    const std::tuple<float, const char*, float> cases[] = {
        {-0.2504f, "-250", -0.25f}, {0.0f, "0", 0.0f},         {-0.0001f, "0", 0.0f},
        {12.5f, "12500", 12.5f},    {-3.25f, "-3250", -3.25f}, {0.0015f, "2", 0.002f},
    };
    for (const auto& [value, text, back] : cases) {
        EXPECT_EQ(Modules::TerrainPointToText(value), text) << value;
        EXPECT_FLOAT_EQ(Modules::TerrainPointFromText(text), back) << text;
    }
    // A doubled minus is read as a single one.
    EXPECT_FLOAT_EQ(Modules::TerrainPointFromText("--250"), -0.25f);
}

// Shuts the engine down before and after each test, so objects and layers left by one test cannot
// reach another.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Engine::Shutdown(); }
    void TearDown() override { platform::Engine::Shutdown(); }
    static GameObject* Make(const char* name, GameObject* parent) {
        return GameObject::Create(name, parent ? &parent->transform() : nullptr);
    }
};

// The search finishes the whole branch under A before trying root's second child, so the match
// four levels down wins over the one directly below root.
TEST_F(SceneTest, GetChildGameObjectSearchesDepthFirstInChildOrder) {
    GameObject* root = Make("Target", nullptr);
    EXPECT_EQ(Modules::GetChildGameObject(root, "Target"), nullptr) << "obj itself is not tested";
    GameObject* a = Make("A", root);
    GameObject* a1 = Make("A1", a);
    GameObject* deep = Make("Target", Make("A11", a1));
    Make("Target", root);  // shallower, but reached later
    EXPECT_EQ(Modules::GetChildGameObject(root, "Target"), deep);
    EXPECT_EQ(Modules::GetChildGameObject(root, "A1"), a1);
    EXPECT_EQ(Modules::GetChildGameObject(root, "Missing"), nullptr);
    EXPECT_EQ(Modules::GetChildGameObject(nullptr, "A"), nullptr);
}

TEST_F(SceneTest, SetLayerChangesTheObjectAndOptionallyAllBelowIt) {
    // The layer must be defined first, because SetLayer looks it up by name and ignores a name it
    // does not find.
    platform::Layers::Define(20, "MCG-Night");
    GameObject* root = Make("Root", nullptr);
    GameObject* child = Make("Child", root);
    GameObject* grandchild = Make("Grandchild", child);

    Modules::SetLayer(root, "MCG-Night", false);
    EXPECT_EQ(root->layer(), 20);
    EXPECT_EQ(child->layer(), 0);

    Modules::SetLayer(root, "MCG-Night", true);
    EXPECT_EQ(child->layer(), 20);
    EXPECT_EQ(grandchild->layer(), 20);

    // Starting at the child changes the branch downwards and leaves the parent alone.
    Modules::SetLayer(child, "Default", true);
    EXPECT_EQ(root->layer(), 20);
    EXPECT_EQ(grandchild->layer(), 0);

    Modules::SetLayer(root, "No Such Layer", true);
    EXPECT_EQ(root->layer(), 20) << "an unknown layer changes nothing";
    Modules::SetLayer(nullptr, "Default", true);
}

using DateStampTest = test::StateFixture;

// A stamp is stored as separate integers under the prefix plus the part's name, so single parts
// can be missing or wrong.
TEST_F(DateStampTest, SavedStampReadsBackAndMissingPartsAreNow) {
    const platform::DateTime saved{2025, 2, 28, 23, 59, 58};
    SetToday(saved);
    Modules::SaveNewDateTime("GetSkis");
    EXPECT_EQ(PlayerPrefs::GetInt("GetSkisYear"), 2025);
    EXPECT_EQ(PlayerPrefs::GetInt("GetSkisSecond"), 58);

    SetToday({2026, 12, 23, 10, 30, 15});
    EXPECT_EQ(Modules::LoadOldDateTime("GetSkis"), saved);
    EXPECT_EQ(Modules::LoadOldDateTime("GetKey"), today) << "never written: the current time";

    PlayerPrefs::DeleteKey("GetSkisHour");
    // Just the missing hour is taken from the current time, 10; the other parts stay as saved.
    EXPECT_EQ(Modules::LoadOldDateTime("GetSkis"), (platform::DateTime{2025, 2, 28, 10, 59, 58}));

    // Month 13 makes the combination invalid, so the whole stamp is replaced, not the month alone.
    PlayerPrefs::SetInt("GetSkisMonth", 13);
    EXPECT_EQ(Modules::LoadOldDateTime("GetSkis"), today) << "not a real date";
}

// Changes numbers, an enum and lists, then compares dumps. A field that ModulesToJson leaves out
// would not be noticed here.
TEST(ModulesDefaults, ResetRestoresEveryField) {
    Modules::ResetToDefaults();
    const nlohmann::json fresh = ModulesToJson();
    Modules::totalCoin = 77;
    Modules::statusGame = StatusGame::over;
    Modules::listHeroUnlock.push_back("003");
    Modules::KTCScenes = {1, 2};
    Modules::fbHighScore = {1.5f};
    Modules::ResetToDefaults();
    EXPECT_EQ(ModulesToJson(), fresh);
}

TEST(ModulesDefaults, DumpShowsFieldsUnderTheirNames) {
    Modules::ResetToDefaults();
    const nlohmann::json j = ModulesToJson();
    EXPECT_EQ(j.at("statusGame"), "menu");
    EXPECT_EQ(j.at("versionCode"), 2);
    EXPECT_EQ(j.at("totalKey"), 10);
    EXPECT_EQ(j.at("totalScore"), 100.0);
    // Compares equal to the double 0.78, so the dump must not simply widen the float, which would
    // give about 0.77999997.
    EXPECT_EQ(j.at("speedGame"), 0.78);
    EXPECT_EQ(j.at("KTCScenes"), nlohmann::json::array({480.0, 800.0}));
    EXPECT_EQ(j.at("timeUseSkis"), nlohmann::json::array({10.0, 12.0}));
    EXPECT_EQ(j.at("listHeroUnlock"), nlohmann::json::array({"001"}));
    EXPECT_EQ(j.at("fbHighScore"), nlohmann::json::array());
    EXPECT_EQ(j.at("allowUseHoverbike"), true);
    EXPECT_EQ(j.at("nextPageOpenBox"), "ShowAchievement");
    EXPECT_EQ(j.at("linkPost"),
              std::string(Modules::kDefaultScoreServiceBase) + "/PostScoreZarvel.php");
    EXPECT_EQ(j.at("oldTypeMessage"), 2);
    EXPECT_FALSE(j.contains("audioButton"));
    Modules::statusGame = StatusGame::bonusEffect;
    EXPECT_EQ(ModulesToJson().at("statusGame"), "bonusEffect");
    Modules::ResetToDefaults();
}

// One base ends in a slash and the other does not, yet both links have exactly one slash at the
// join.
TEST(ModulesLinks, FollowTheServiceBases) {
    Modules::SetServiceBases("https://score.example/", "https://links.example");
    EXPECT_EQ(Modules::linkGetCountry, "https://score.example/GetScoreCountryZarvel.php");
    EXPECT_EQ(Modules::linkChange, "https://links.example/Others/ChangeLink.php");
    Modules::linkGet = "changed";
    // The reset rebuilds the links from the bases now in force, not from the built-in ones.
    Modules::ResetToDefaults();
    EXPECT_EQ(Modules::linkGet, "https://score.example/GetScoreZarvel.php");
    // Puts the built-in bases back and rebuilds the links, because both outlive this test and the
    // dump test expects the default link.
    Modules::SetServiceBases(Modules::kDefaultScoreServiceBase, Modules::kDefaultLinkServiceBase);
    Modules::ResetToDefaults();
}

}  // namespace
}  // namespace zarvel
