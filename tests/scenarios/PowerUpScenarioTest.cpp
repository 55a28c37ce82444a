// The real game, headless and in this process (as the benchmarks start it), through the
// power-ups' paths: a jetpack flight over an air lane that ends in a fall, the magnet
// pulling coins from the other lanes, the multiplier on the score, and the bonus road that
// a barrier ends instead of the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameBoot.h"
#include "platform/app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "run/HeroController.h"
#include "run/HighItemsController.h"
#include "run/ItemInformation.h"
#include "run/PlayParticle.h"
#include "run/PanelShowUseItem.h"
#include "run/TerrainController.h"
#include "state/Modules.h"
#include "support/TempDir.h"

namespace zarvel::test {
namespace {

class PowerUpScenario : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(bench::Boot(dir.path() + "/data", false, err)) << err;
        ASSERT_TRUE(bench::StartRun(err)) << err;
        hero = bench::Runner();
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override {
        platform::Engine::Shutdown();
        platform::PlayerPrefs::Close();
    }
    TempDir dir;
    HeroController* hero = nullptr;
};

TEST_F(PowerUpScenario, AJetpackFlightCollectsAnAirLaneAndEndsInAFall) {
    Modules::timeUseRocket = {3, 3};
    const int before = Modules::coinPlayer;
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    EXPECT_TRUE(Modules::useRocket);
    bench::Frames(120);
    EXPECT_GT(hero->transform().position().y, 15.0f) << "at flight height";
    auto* high = HighItemsController::Current();
    ASSERT_NE(high, nullptr);
    int laid = 0;
    for (auto* c : high->listCoins) laid += c->activeInHierarchy();
    EXPECT_GT(laid, 3) << "an air lane ahead";
    bench::Frames(120);
    EXPECT_GT(Modules::coinPlayer, before + 5) << "air coins collected";
    // The timer runs out: the runner falls back to the street and the lane is cleared.
    for (int i = 0; i < 300 && Modules::useRocket; ++i) bench::Frames(1);
    EXPECT_FALSE(Modules::useRocket);
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f);
    bench::Frames(120);
    EXPECT_LT(hero->transform().position().y, 1.0f) << "back on the street";
    EXPECT_EQ(Modules::statusGame, StatusGame::play);
    for (auto* c : high->listCoins) EXPECT_FALSE(c->activeInHierarchy());
}

TEST_F(PowerUpScenario, TheMultiplierCountsTheScoreTwiceAsFast) {
    auto rate = [&] {
        const float s0 = Modules::scorePlayer;
        bench::Frames(60);
        return Modules::scorePlayer - s0;
    };
    // Out of harm's way so the run goes on: a hoverboard absorbs what it meets.
    Modules::totalSkis = 3;
    hero->UseSkis();
    const float single = rate();
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);
    const float doubled = rate();
    EXPECT_EQ(Modules::xPointPlayer, 2);
    // The speed climbs a little meanwhile; the multiplier doubles.
    EXPECT_NEAR(doubled / single, 2.0f, 0.25f);
}

TEST_F(PowerUpScenario, ABarrierOnTheBonusRoadEndsTheBonusRoadNotTheRun) {
    hero->RunFunctionItem(TypeItems::roadBonus, 0, false);
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
    for (int i = 0; i < 60 * 20 && !(Modules::useBonus && Modules::statusGame == StatusGame::play);
         ++i)
        bench::Frames(1);
    ASSERT_EQ(Modules::statusGame, StatusGame::play) << "on the bonus road";
    ASSERT_TRUE(Modules::useBonus);
    hero->ColliderWithBarrier(HeroObstacleFacts::Falling::front);
    EXPECT_EQ(Modules::statusGame, StatusGame::bonusEffect);
    for (int i = 0; i < 60 * 5 && Modules::statusGame != StatusGame::play; ++i) bench::Frames(1);
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "back in the city, still running";
    EXPECT_FALSE(Modules::useBonus);
    EXPECT_FALSE(hero->lastTypeDie) << "no crash";
}

// A reward box pays like a mission: the banner shows the reward and the goods' caps hold.
TEST_F(PowerUpScenario, ABonusRoadRewardBoxPaysThroughTheRewardBanner) {
    hero->RunFunctionItem(TypeItems::roadBonus, 0, false);
    for (int i = 0; i < 60 * 20 && !(Modules::useBonus && Modules::statusGame == StatusGame::play);
         ++i)
        bench::Frames(1);
    ASSERT_TRUE(Modules::useBonus);
    Modules::totalSkis = Modules::maxHoverboard - 1;
    Modules::totalHeadStart = Modules::maxHeadstart - 1;
    Modules::totalScoreBooster = Modules::maxScorebooster - 1;
    const int keys = Modules::totalKey;
    ASSERT_NE(Modules::panelBonus, nullptr);
    Modules::panelBonus.get()->SetActive(false);
    hero->RunFunctionItem(TypeItems::boxBonus, 0, false);
    EXPECT_TRUE(Modules::panelBonus.get()->activeSelf()) << "the reward banner";
    EXPECT_LE(Modules::totalSkis, Modules::maxHoverboard);
    EXPECT_LE(Modules::totalHeadStart, Modules::maxHeadstart);
    EXPECT_LE(Modules::totalScoreBooster, Modules::maxScorebooster);
    const int paid = (Modules::totalKey - keys) +
                     (Modules::totalSkis - (Modules::maxHoverboard - 1)) +
                     (Modules::totalHeadStart - (Modules::maxHeadstart - 1)) +
                     (Modules::totalScoreBooster - (Modules::maxScorebooster - 1));
    EXPECT_TRUE(paid == 15 || paid == 1) << "15 keys, or one more of a capped kind: " << paid;
    for (int i = 0; i < 60 * 5 && Modules::useBonus; ++i) bench::Frames(1);
    EXPECT_FALSE(Modules::useBonus) << "the box ends the bonus road";
}

// Coins sparkle as they come into sight and burst when taken, with the coin's sound.
TEST_F(PowerUpScenario, CoinsSparkleWhenShownAndBurstWhenTaken) {
    auto* high = HighItemsController::Current();
    ASSERT_NE(high, nullptr);
    auto playing = [](const std::vector<platform::GameObject*>& pool) {
        return std::count_if(pool.begin(), pool.end(), [](platform::GameObject* go) {
            return go->GetComponent<PlayParticle>()->IsPlay();
        });
    };
    Modules::totalSkis = 3;
    hero->UseSkis();  // the run goes on whatever it meets
    bool burst = false, sparkleOnCoin = false;
    for (int i = 0; i < 60 * 30 && !(burst && sparkleOnCoin); ++i) {
        const int coins = Modules::coinPlayer;
        bench::Frames(1);
        if (Modules::coinPlayer > coins) burst = burst || playing(high->listParEatCoins) > 0;
        for (auto* fx : high->listParCoins)
            if (fx->GetComponent<PlayParticle>()->IsPlay() && fx->transform().parent() &&
                fx->transform().parent()->gameObject()->GetComponent<ItemInformation>())
                sparkleOnCoin = true;
    }
    EXPECT_TRUE(burst) << "a coin taken plays its burst";
    EXPECT_TRUE(sparkleOnCoin) << "a coin shown carries a sparkle";
    // With the fewest effects asked for, coins come into sight without a sparkle.
    Modules::reducedEffect = 2;
    bench::Frames(90);
    EXPECT_EQ(playing(high->listParCoins), 0);
}

// A letter pickup shows the letter it carries; a letter without a model is not placed.
TEST_F(PowerUpScenario, ALetterPickupShowsItsOwnLetter) {
    ItemInformation* letter = nullptr;
    for (auto* info : Modules::poolTerrains.get()->GetComponentsInChildren<ItemInformation>(true))
        if (info->typeItem == TypeItems::challenge) letter = info;
    ASSERT_NE(letter, nullptr) << "the track has letter pickups";
    letter->percentShow = 100;
    letter->gameObject()->SetActive(true);
    Modules::dataChallengeUse = "WORD";
    Modules::listTextRequire = {"Z", "E", "3"};
    Modules::listTextColect = {};
    struct Case {
        size_t collected;
        const char* shows;  // null: hidden
    } cases[] = {{0, "LetterZ"}, {1, "LetterE"}, {1, "LetterE"}, {2, nullptr}};
    for (const auto& c : cases) {
        Modules::listTextColect.assign(Modules::listTextRequire.begin(),
                                       Modules::listTextRequire.begin() + long(c.collected));
        letter->gameObject()->SetActive(true);
        letter->CallStart();
        bench::Frames(1);
        if (!c.shows) {
            EXPECT_FALSE(letter->gameObject()->activeSelf()) << "no model for '3'";
            continue;
        }
        ASSERT_TRUE(letter->gameObject()->activeSelf()) << c.shows;
        ASSERT_NE(letter->meshShow, nullptr);
        EXPECT_EQ(letter->meshShow->name(), c.shows);
        EXPECT_EQ(letter->valueText, Modules::listTextRequire[c.collected]);
        EXPECT_EQ(letter->meshShow->transform().parent(), &letter->transform());
    }
}

TEST_F(PowerUpScenario, ABalloonFlightRisesToTheNextSceneAndLands) {
    const int scene = TerrainController::Main()->indexScenesNow;
    hero->TakeBalloon(0);
    EXPECT_EQ(Modules::statusGame, StatusGame::flyScene);
    float top = 0;
    for (int i = 0; i < 60 * 40 && Modules::statusGame == StatusGame::flyScene; ++i) {
        bench::Frames(1);
        top = std::max(top, hero->transform().position().y);
    }
    // Up to the balloon's height; the climb's momentum carries it a little higher.
    EXPECT_GE(top, hero->balloonHeight);
    EXPECT_LE(top, hero->balloonHeight + 15);
    EXPECT_NE(TerrainController::Main()->indexScenesNow, scene) << "a new city below";
    EXPECT_EQ(Modules::statusGame, StatusGame::play) << "landed";
    ASSERT_NE(hero->myHotAirBalloon, nullptr);
    EXPECT_NE(hero->myHotAirBalloon->transform().parent(), &hero->transform())
        << "the balloon stays where it landed";
    bench::Frames(200);
    EXPECT_EQ(hero->myHotAirBalloon, nullptr) << "and is gone 3 s later";
}

// The worn models as the object tree shows them: the magnet in the right hand, the jetpack
// on the back, each under its bone, gone once the power-ups end.
TEST_F(PowerUpScenario, TheMagnetAndTheJetpackAreWornOnTheirBones) {
    auto worn = [](const std::string& tail) {
        const auto tree = platform::StateDump::ActiveTree();
        return std::any_of(tree.begin(), tree.end(), [&](const std::string& path) {
            return path.size() > tail.size() &&
                   path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
                   path.find(Modules::mainCharacter.get()->name()) != std::string::npos;
        });
    };
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    bench::Frames(30);
    EXPECT_TRUE(worn("/forearmR/handR/Magnet"));
    EXPECT_TRUE(worn("/torso/back/Rocket"));
    EXPECT_FALSE(worn("/Cable"));
    // The hoverbike takes over the flight: the jetpack comes off, the bike goes underfoot.
    hero->RunFunctionItem(TypeItems::hoverbike, 0, false);
    bench::Frames(2);
    EXPECT_FALSE(worn("/Rocket"));
    EXPECT_TRUE(worn("/boardPoint/Cable"));
    EXPECT_TRUE(worn("/handR/Magnet"));
    hero->ResetItemUse();
    bench::Frames(2);
    EXPECT_FALSE(worn("/Magnet"));
    EXPECT_FALSE(worn("/Cable"));
}

}  // namespace
}  // namespace zarvel::test
