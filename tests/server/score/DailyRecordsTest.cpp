#include <gtest/gtest.h>

#include <set>

#include "DailyRecords.h"

namespace zarvel::score {
namespace {

TEST(DailyRecordsTest, NoRecordIsOfferedTwoDaysInARowAndEachRoundOffersAll) {
    for (size_t count : {2, 3, 4, 7, 12, 14, 31}) {
        for (int64_t day = -400; day < 20000; ++day)
            ASSERT_NE(DailyRecords::Pick(day, count), DailyRecords::Pick(day + 1, count))
                << count << " records, day " << day;
        std::set<size_t> round;
        for (int64_t day = 0; day < int64_t(count); ++day)
            round.insert(DailyRecords::Pick(int64_t(count) * 50 + day, count));
        EXPECT_EQ(round.size(), count) << count;
    }
    // Shuffled, not walked in file order.
    bool inOrder = true;
    for (int64_t day = 12 * 10; day < 12 * 11; ++day)
        inOrder = inOrder && DailyRecords::Pick(day, 12) == size_t(day % 12);
    EXPECT_FALSE(inOrder);
}

TEST(DailyRecordsTest, ServedRecordsCarryIdAndDayAndTheGamesFieldCounts) {
    const DailyRecords records({"M1;0;10;0;500", "M2;1;20;1;2"},
                               {"C1;ZARVEL;0;1,3", "C2;RUN;1;2,5"});
    const int64_t day = 20000;  // 2024-10-04
    const std::string mission = records.Mission(day);
    EXPECT_TRUE(mission == "M1;20241004;0;10;0;500" || mission == "M2;20241004;1;20;1;2")
        << mission;
    EXPECT_NE(records.Mission(day + 1).substr(0, 2), mission.substr(0, 2));
    const std::string challenge = records.Challenge(day);
    EXPECT_TRUE(challenge == "C1;20241004;ZARVEL;0;1,3" || challenge == "C2;20241004;RUN;1;2,5")
        << challenge;
}

TEST(DailyRecordsTest, ShippedContentLoads) {
    const DailyRecords records = DailyRecords::Load(ZARVEL_SCORE_CONTENT_DIR);
    EXPECT_FALSE(records.Mission(DailyRecords::Today()).empty());
}

TEST(DailyRecordsTest, FaultyContentLinesAreNamed) {
    for (const char* bad : {"M1;0;10;0", "M1;0;10;0;500;x", ";0;10;0;500", "M1;x;10;0;500",
                            "M1;0;0;0;500", "M1;0;10;5;500", "M1;0;10;0;0", "M1;0;10;0;-5"})
        EXPECT_NE(DailyRecords::CheckMission(bad), "") << bad;
    EXPECT_EQ(DailyRecords::CheckMission("M1;0;10;0;500"), "");
    for (const char* bad : {"C1;ZARVEL;0", "C1;zarvel;0;1,3", "C1;;0;1,3", "C1;AB;9;1,3",
                            "C1;AB;0;3,3", "C1;AB;0;3", "C1;AB;0;0,3", "C1;A;B;0;1,3"})
        EXPECT_NE(DailyRecords::CheckChallenge(bad), "") << bad;
    EXPECT_EQ(DailyRecords::CheckChallenge("C1;AB;0;1,3"), "");
    EXPECT_THROW(DailyRecords({"M1;0;10;0;500"}, {"C1;AB;0;1,3", "C2;AB;0;1,3"}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace zarvel::score
