#pragma once
#include <string_view>
#include <vector>

#include "platform/device/DateTime.h"
#include "services/DayOfWeek.h"

namespace zarvel {

// When the reminder falls: at least minDate days from today, on a day that allows
// reminders, at that day's time.
class ReminderSchedule {
public:
    // Seconds after midnight of a time of day: "19:00", "7:05:30", "7:05 PM". Text that does
    // not read as a time counts as midnight.
    static int SecondsOfDay(std::string_view text);
    // Sunday 0 ... Saturday 6.
    static int DayOfWeekNumber(const platform::DateTime& date);

    // Extra days after minDate so that the reminder lands on a day that allows reminders;
    // m is minDate plus today's day number.
    static int CountToDate(const std::vector<DayOfWeek>& days, int m);
    // The entry's time of day minus the time of day now (negative once it has passed).
    static int SecondOnDate(const std::vector<DayOfWeek>& days, int index,
                            const platform::DateTime& now);

    struct Result {
        int days = 0;         // k: days from today
        long long delay = 0;  // seconds from now
    };
    static Result Compute(const std::vector<DayOfWeek>& days, int minDate,
                          const platform::DateTime& now);
};

}  // namespace zarvel
