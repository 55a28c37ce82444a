// What the runner picks up for the missions, the challenge and the mystery box, and the
// box page the game over opens.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progression/PageOpenMysteryBox.h"
#include "run/ItemInformation.h"
#include "runner/RunnerFixture.h"
#include "state/SaveLoadData.h"
#include "support/TempDir.h"

namespace zarvel::test {
namespace {

using namespace platform;

class RunPickups : public RunnerTest {
public:
    // Payments are saved as they are made, so the store has to be open, in a directory of its own,
    // before a pickup is touched.
    void SetUp() override {
        RunnerTest::SetUp();
        ASSERT_EQ(PlayerPrefs::Open(dir.path()), "");
        Modules::containMesItems = GameObject::Create("ContainMesItems");
    }
    void TearDown() override {
        // The base takes its world down while the store is still open. The directory is a member
        // and so outlives both steps.
        RunnerTest::TearDown();
        PlayerPrefs::Close();
    }
    // A pickup as the track places it, touched by the runner.
    void Touch(HeroController* hero, TypeItems type, int indexText = -1) {
        auto* go = GameObject::Create(std::string(TypeItemsName(type)));
        auto* box = go->AddComponent<BoxCollider>();
        box->SetTrigger(true);
        auto* item = go->AddComponent<ItemInformation>();
        item->typeItem = type;
        item->startNow = true;
        item->indexText = indexText;
        hero->OnTriggerEnter(box);
    }
    TempDir dir;
};

TEST_F(RunPickups, MissionItemsAndLettersAdvanceWhatIsInUse) {
    HeroController* hero = SpawnRunner();
    // The mission wants 2 items and pays 4 of kind 1, keys. The challenge wants G then O and pays
    // kind 4, boosters, with 3 drawn from the range 3,4.
    Modules::dataMissionsUse = "1;2;0;2;1;4";
    Modules::dataChallengeUse = "1;2;GO;4;3,4";
    Modules::ResetMissions();
    Modules::ResetChallenge();
    Touch(hero, TypeItems::missions);
    EXPECT_EQ(Modules::runItemMissions, 1);
    const int keys = Modules::totalKey;
    Touch(hero, TypeItems::missions);
    EXPECT_EQ(Modules::totalKey, keys + 4) << "paid at once, in the run";
    EXPECT_EQ(Modules::dataMissionsUse, "");

    Modules::totalScoreBooster = 6;
    Touch(hero, TypeItems::challenge, 1);  // "O" before "G": ignored
    EXPECT_TRUE(Modules::listTextColect.empty());
    Touch(hero, TypeItems::challenge, 0);
    Touch(hero, TypeItems::challenge, 1);
    // 6 + 3 would be 9; the cap cuts it to 7.
    EXPECT_EQ(Modules::totalScoreBooster, 7) << "3 boosters won, 7 at most";
    EXPECT_EQ(Modules::dataChallengeOld, "1;2;GO;4;3,4");
}

// Goods picked up on the track are saved when they are picked up, so a game closed during
// or right after the run keeps them; a count at its cap stays there.
TEST_F(RunPickups, GoodsPickedUpAreSavedAtOnce) {
    HeroController* hero = SpawnRunner();
    struct Case {
        TypeItems type;
        int* count;
        const char* key;
        int before, after;
    } cases[] = {
        {TypeItems::key, &Modules::totalKey, "SaveKey", 3, 4},
        {TypeItems::hoverboard, &Modules::totalSkis, "SaveSkis", 5, 6},
        {TypeItems::headStart, &Modules::totalHeadStart, "SaveHeadStart", 2, 3},
        {TypeItems::headStart, &Modules::totalHeadStart, "SaveHeadStart", 10, 10},
        {TypeItems::scoreBooster, &Modules::totalScoreBooster, "SaveScoreBooster", 0, 1},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(TypeItemsName(c.type)) + " from " +
                                 std::to_string(c.before);
        *c.count = c.before;
        SaveLoadData::SaveData(c.key, "-", true);  // whatever was there before
        Touch(hero, c.type);
        EXPECT_EQ(*c.count, c.after) << what;
        EXPECT_EQ(SaveLoadData::LoadData(c.key, true), std::to_string(c.after)) << what;
    }
}

TEST_F(RunPickups, ABoxPickedUpOpensOnItsPageAfterTheGameOver) {
    HeroController* hero = SpawnRunner();
    auto* container = GameObject::Create("ContainOpenBox");
    // The page sits on a child of a container that starts hidden, so the game over has to activate
    // the container to show it.
    auto* page = GameObject::Create("MainCamera", &container->transform())
                     ->AddComponent<PageOpenMysteryBox>();
    container->SetActive(false);
    Modules::containOpenBox = container;
    Touch(hero, TypeItems::mysteryBox);
    EXPECT_EQ(Modules::totalMysteryBox, 1);

    Modules::statusGame = StatusGame::over;
    Modules::HandleGameOver();
    EXPECT_TRUE(container->activeSelf()) << "no new best: the boxes come first";
    EXPECT_EQ(Modules::nextPageOpenBox, "ShowAchievement");
    // The kind of reward is drawn at random, so the test compares the sum of all five totals and
    // not a single one.
    const long long before = Modules::totalCoin + Modules::totalKey + Modules::totalSkis +
                             Modules::totalHeadStart + Modules::totalScoreBooster;
    page->TapScene();
    // Gives the opening time to finish; only then is openDone set and the reward paid.
    Frames(70);
    EXPECT_TRUE(page->openDone);
    EXPECT_EQ(Modules::totalMysteryBox, 0);
    const long long after = Modules::totalCoin + Modules::totalKey + Modules::totalSkis +
                            Modules::totalHeadStart + Modules::totalScoreBooster;
    EXPECT_GT(after, before) << "one of the rewards is paid";
    // Once the box is open, a second tap leaves the page. The next page named above does not exist
    // in this scene, so the container is simply hidden.
    page->TapScene();
    EXPECT_FALSE(container->activeSelf()) << "no rankings page in the game: the box page closes";
}

}  // namespace
}  // namespace zarvel::test
