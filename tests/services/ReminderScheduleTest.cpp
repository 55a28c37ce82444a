#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/ReminderSchedule.h"

namespace zarvel::test {
namespace {

using platform::DateTime;

std::vector<DayOfWeek> Week(const std::string& allowed, const std::string& time = "19:00") {
    std::vector<DayOfWeek> days;
    const char* names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                           "Friday", "Saturday", "Sunday"};
    for (size_t i = 0; i < 7; ++i) days.push_back({names[i], allowed[i] == 'y', time});
    return days;
}

TEST(ReminderSchedule, TimesOfDayRead) {
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"19:00", 19 * 3600},
                 {"7:05:30", 7 * 3600 + 5 * 60 + 30},
                 {"07:05 PM", 19 * 3600 + 300},
                 {"12:00 AM", 0},
                 {"not a time", 0},
                 {"25:00", 0},
                 {"19", 0},
                 {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ReminderSchedule::SecondsOfDay(c.text), c.seconds) << c.text;
}

TEST(ReminderSchedule, DayNumbersStartOnSunday) {
    EXPECT_EQ(ReminderSchedule::DayOfWeekNumber({2026, 12, 20, 0, 0, 0}), 0);  // a Sunday
    EXPECT_EQ(ReminderSchedule::DayOfWeekNumber({2026, 12, 23, 0, 0, 0}), 3);  // Wednesday
    EXPECT_EQ(ReminderSchedule::DayOfWeekNumber({2024, 2, 29, 0, 0, 0}), 4);   // Thursday
}

TEST(ReminderSchedule, DelayCountsWholeDaysAndTheTimeOfDay) {
    const auto days = Week("yyyyyyy");
    // Every day allowed at 19:00, four days at least, from 10:00 and from 21:30.
    auto morning = ReminderSchedule::Compute(days, 4, {2026, 12, 23, 10, 0, 0});
    EXPECT_EQ(morning.days, 4);
    EXPECT_EQ(morning.delay, 4 * 86400 + 9 * 3600);
    auto evening = ReminderSchedule::Compute(days, 4, {2026, 12, 23, 21, 30, 0});
    EXPECT_EQ(evening.delay, 4 * 86400 - 9000);
}

TEST(ReminderSchedule, ForbiddenDaysMoveTheReminderToTheNextDayThatAllowsOne) {
    struct Case {
        const char* name;
        const char* allowed;  // Monday first
        int m;                // minDate plus today's number
        int extra;
    } cases[] = {
        {"minimum day allowed", "yyyyyyy", 4, 0},
        {"next day allowed", "yyynyyy", 4, 1},
        {"two forbidden", "yyynnyy", 4, 2},
        {"past a week wraps once", "yyyyyyy", 10, 0},
        // Sunday forbidden: the walk goes on to next week's Monday.
        {"end of the list", "yyyyyyn", 7, 1},
        // Beyond the list's end into forbidden Monday and Tuesday: on to Wednesday.
        {"wraps into forbidden days", "nnyyyyn", 7, 3},
        // The minimum day allows reminders even though Monday does not.
        {"first day forbidden", "nyyyyyy", 4, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderSchedule::CountToDate(Week(c.allowed), c.m), c.extra) << c.name;
}

}  // namespace
}  // namespace zarvel::test
