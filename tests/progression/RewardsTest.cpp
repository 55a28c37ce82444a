// The registry's side of missions, challenges and rewards: records, progress, payment.
#include <gtest/gtest.h>

#include "progression/PageOpenMysteryBox.h"
#include "state/MissionRecords.h"
#include "state/StateFixture.h"

namespace zarvel::test {
namespace {

using RewardsTest = StateFixture;

// A mission has six fields. The first two are free text and may be empty; then come the item, the
// total, the bonus kind and the bonus value. The cases refuse a zero total, a kind of 5 and a
// negative value.
TEST(MissionRecordsTest, OnlyRecordsWithTheRightFieldsAndUsableNumbersAreRead) {
    struct Case {
        const char* record;
        bool ok;
    } cases[] = {
        {"7;any;1;3;0;250", true},
        {";;0;1;4;0", true},
        {"1;2;0;3;0", false},
        {"1;2;0;3;0;250;9", false},
        {"1;2;x;3;0;250", false},
        {"1;2;0;0;0;250", false},
        {"1;2;0;3;5;250", false},
        {"1;2;3;3;0;250", false},
        {"1;2;0;3;0;-5", false},
        {"null", false},
        {"", false},
    };
    // The 3 passed here bounds the item field: a record with item 3 is refused, while item 2 is
    // read further down.
    for (const auto& c : cases)
        EXPECT_EQ(MissionRecords::ParseMission(c.record, 3).has_value(), c.ok) << c.record;
    auto m = MissionRecords::ParseMission("7;any;2;3;1;15", 3);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->item, 2);
    EXPECT_EQ(m->total, 3);
    EXPECT_EQ(m->bonusKind, 1);
    EXPECT_EQ(m->bonusValue, 15);

    // In turn: a missing field, no letters, a kind out of range, a range with one end, a range
    // that is not a number, and a field too many.
    for (const char* bad : {"1;2;RUN;0", "1;2;;0;10,20", "1;2;RUN;7;10,20", "1;2;RUN;0;10",
                            "1;2;RUN;0;a,20", "1;2;RUN;0;10,20;x"})
        EXPECT_FALSE(MissionRecords::ParseChallenge(bad)) << bad;
    auto c = MissionRecords::ParseChallenge("1;2;RÜN;3;10,20");
    ASSERT_TRUE(c);
    // The word is split by character, not by byte: in UTF-8 the Ü takes two bytes, and a split by
    // bytes would give four pieces.
    EXPECT_EQ(c->letters, (std::vector<std::string>{"R", "Ü", "N"}));
    EXPECT_EQ(c->bonusKind, 3);
    EXPECT_EQ(c->bonusMin, 10);
    EXPECT_EQ(c->bonusMax, 20);
}

TEST_F(RewardsTest, CoinRewardsAreAtLeastAHundredAndRoundToTheEvenHundred) {
    // Halfway amounts go to the even hundred: 250 falls to 200, while 150 rises to 200 and 350 to
    // 400. 30 and 0 would round to nothing and are lifted to 100.
    struct Case {
        int drawn, paid;
    } cases[] = {{250, 200}, {30, 100}, {149, 100}, {150, 200}, {350, 400}, {1049, 1000}, {0, 100}};
    for (const auto& c : cases) {
        // Set again for each case so that payments do not add up. The stored text shows that
        // AddBonus saves by itself.
        Modules::totalCoin = 1000;
        EXPECT_EQ(Modules::AddBonus(0, c.drawn), c.paid) << c.drawn;
        EXPECT_EQ(Modules::totalCoin, 1000 + c.paid) << c.drawn;
        EXPECT_EQ(Stored("SaveCoin"), std::to_string(1000 + c.paid));
    }
}

TEST_F(RewardsTest, GoodsStopAtTheirCapsAndOnlyTheRewardedCountChanges) {
    Modules::totalScoreBooster = 5;
    Modules::totalHeadStart = 4;
    // 5 + 5 is cut to the cap of 7, yet the return value stays the full 5. The caller therefore
    // cannot use it to learn how much was added.
    EXPECT_EQ(Modules::AddBonus(4, 5), 5) << "the banner shows what was won";
    EXPECT_EQ(Modules::totalScoreBooster, 7);
    EXPECT_EQ(Modules::totalHeadStart, 4);
    EXPECT_EQ(Stored("SaveScoreBooster"), "7");
    Modules::totalHeadStart = 10;
    Modules::AddBonus(3, 2);
    EXPECT_EQ(Modules::totalHeadStart, 10);
    // 9998 + 3 would be 10001 and is cut to 9999.
    Modules::totalSkis = 9998;
    Modules::AddBonus(2, 3);
    EXPECT_EQ(Modules::totalSkis, 9999);
    Modules::totalKey = 2;
    Modules::AddBonus(1, 3);
    EXPECT_EQ(Modules::totalKey, 5);
    EXPECT_EQ(Stored("SaveKey"), "5");
    EXPECT_EQ(Modules::AddBonus(9, 3), 0) << "an unknown kind pays nothing";
}

TEST_F(RewardsTest, AMissionOfThreeItemsPaysOnTheThirdAndIsRememberedAsDone) {
    Modules::dataMissionsUse = "m1;x;0;3;0;250";
    // Reads the record in use into the counters; the fourth field gives the total of 3.
    Modules::ResetMissions();
    EXPECT_EQ(Modules::totalItemMissions, 3);
    EXPECT_FALSE(Modules::EatItemMissions());
    EXPECT_FALSE(Modules::EatItemMissions());
    EXPECT_EQ(Modules::runItemMissions, 2);
    EXPECT_EQ(Modules::totalCoin, 0);
    EXPECT_TRUE(Modules::EatItemMissions());
    // The record promises 250, which AddBonus rounds to 200. The finished record moves from the
    // one in use to the old ones, and both are saved together with the coins.
    EXPECT_EQ(Modules::totalCoin, 200);
    EXPECT_EQ(Modules::dataMissionsUse, "");
    EXPECT_EQ(Modules::dataMissionsOld, "m1;x;0;3;0;250");
    EXPECT_EQ(Stored("SaveDataMissions"), "");
    EXPECT_EQ(Stored("SaveDataMissionsOld"), "m1;x;0;3;0;250");
    EXPECT_EQ(Stored("SaveCoin"), "200");
    EXPECT_FALSE(Modules::EatItemMissions()) << "nothing in use: items count for nothing";
    EXPECT_EQ(Modules::totalCoin, 200);
}

TEST_F(RewardsTest, LettersCountOnlyInOrderAndStartAgainEveryRun) {
    Modules::dataChallengeUse = "c1;x;RUN;1;5,6";
    Modules::ResetChallenge();
    // The range 5,6 gives exactly 5: the upper end is not drawn, which lets the payment below be
    // checked to the key.
    EXPECT_EQ(Modules::totalBonusChallenge, 5);
    // The argument is a position in the word, so 1 is the U. It counts only when it is the next
    // letter missing.
    EXPECT_FALSE(Modules::EatItemChallenge(1)) << "U before R";
    EXPECT_TRUE(Modules::listTextColect.empty());
    EXPECT_FALSE(Modules::EatItemChallenge(0));
    EXPECT_FALSE(Modules::EatItemChallenge(0)) << "R twice";
    EXPECT_EQ(Modules::listTextColect, (std::vector<std::string>{"R"}));
    // A new run clears the letters but keeps the challenge in use, so collecting starts again at
    // R.
    Modules::ResetGame();  // the next run
    EXPECT_TRUE(Modules::listTextColect.empty());
    EXPECT_FALSE(Modules::EatItemChallenge(0));
    EXPECT_FALSE(Modules::EatItemChallenge(1));
    Modules::totalKey = 0;
    EXPECT_TRUE(Modules::EatItemChallenge(2));
    EXPECT_EQ(Modules::totalKey, 5);
    EXPECT_EQ(Modules::dataChallengeUse, "");
    EXPECT_EQ(Stored("SaveDataChallengeOld"), "c1;x;RUN;1;5,6");
}

TEST_F(RewardsTest, AnUnreadableRecordInUseIsDroppedNotCounted) {
    Modules::dataMissionsUse = "1;20;5;0;300";  // five fields
    Modules::dataChallengeUse = "Z;A;R";
    // Saves the bad record first, so that the empty stored value below proves that ResetGame
    // overwrote it.
    Modules::SaveDataMissions();
    Modules::ResetGame();
    EXPECT_EQ(Modules::dataMissionsUse, "");
    EXPECT_EQ(Modules::dataChallengeUse, "");
    EXPECT_EQ(Stored("SaveDataMissions"), "");
    const int coins = Modules::totalCoin;
    EXPECT_FALSE(Modules::EatItemMissions());
    EXPECT_EQ(Modules::totalCoin, coins);
}

TEST_F(RewardsTest, AWatchedVideoPaysOneKeyOrOneToTwoHoverboards) {
    Modules::totalKey = 3;
    Modules::itemBonusViewAds = "Key";
    for (int i = 0; i < 5; ++i) Modules::RewardKeysSkis();
    EXPECT_EQ(Modules::totalKey, 8);
    EXPECT_EQ(Stored("SaveKey"), "8");
    Modules::itemBonusViewAds = "Skis";
    bool seen[3] = {};
    for (int i = 0; i < 40; ++i) {
        const int before = Modules::totalSkis;
        Modules::RewardKeysSkis();
        const int added = Modules::totalSkis - before;
        // ASSERT rather than EXPECT, because the value is used as an index into seen on the next
        // line.
        ASSERT_TRUE(added == 1 || added == 2) << added;
        seen[added] = true;
    }
    // Forty draws make it very unlikely that one of the two amounts never turns up by chance.
    EXPECT_TRUE(seen[1] && seen[2]);
}

TEST_F(RewardsTest, TheFirstRunBonusIsPaidExactlyOnceAcrossRelaunches) {
    Launch();
    Modules::totalCoin = 40;
    Modules::ShowBonusFirst();
    EXPECT_EQ(Modules::totalCoin, 5040);
    EXPECT_EQ(Modules::bonusFirst, 1);
    EXPECT_EQ(Modules::listSkisUnlock, (std::vector<std::string>{"001", "002"}));
    // Starts again from the saved state, so coins, flag and board must all have been stored by the
    // bonus itself.
    Launch();
    EXPECT_EQ(Modules::bonusFirst, 1);
    EXPECT_EQ(Modules::totalCoin, 5040);
    EXPECT_EQ(Modules::listSkisUnlock, (std::vector<std::string>{"001", "002"}));
    Modules::ShowBonusFirst();
    Launch();
    EXPECT_EQ(Modules::totalCoin, 5040) << "a second call is only the game over";
    EXPECT_EQ(Modules::listSkisUnlock.size(), 2u);
}

TEST(MysteryBoxOddsTest, EachDrawFallsInItsBand) {
    // The draws are the first and last of each band. Out of 100, the kinds 0 to 4 get 40, 20, 15,
    // 15 and 10.
    struct Case {
        int r, kind;
    } cases[] = {{0, 0},  {39, 0}, {40, 1}, {59, 1}, {60, 2},
                 {74, 2}, {75, 3}, {89, 3}, {90, 4}, {99, 4}};
    for (const auto& c : cases) EXPECT_EQ(PageOpenMysteryBox::KindOfDraw(c.r), c.kind) << c.r;
}

}  // namespace
}  // namespace zarvel::test
