/*
 * Works out how many days and seconds from now a reminder falls due. Compute passes minDate plus
 * today's weekday to CountToDate, which skips forbidden days, then adds the whole days to the
 * clock difference from SecondOnDate. The functions keep no state, and unreadable time text counts
 * as 0 seconds instead of raising an error.
 */
#include "services/ReminderSchedule.h"

#include <cctype>
#include <string>

namespace zarvel {

int ReminderSchedule::SecondsOfDay(std::string_view text) {
    int part[3] = {0, 0, 0};
    size_t i = 0, field = 0;
    auto skipSpace = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipSpace();
    for (; field < 3; ++field) {
        size_t start = i;
        int v = 0;
        // Two digits at most per field, so v cannot overflow; a third digit is left over and makes
        // the whole text read as 0.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
               i - start < 2)
            v = v * 10 + (text[i++] - '0');
        if (i == start) return field >= 2 ? part[0] * 3600 + part[1] * 60 : 0;
        part[field] = v;
        if (i < text.size() && text[i] == ':' && field < 2) {
            ++i;
            continue;
        }
        break;
    }
    if (field == 0) return 0;  // an hour alone is no time of day
    skipSpace();
    std::string rest(text.substr(i));
    for (char& c : rest) c = char(std::toupper(static_cast<unsigned char>(c)));
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
    if (rest == "AM" || rest == "PM") {
        if (part[0] < 1 || part[0] > 12) return 0;
        // The modulo turns 12 AM into hour 0 and keeps 12 PM at 12. "7:05 PM" becomes 19 * 3600 +
        // 5 * 60 = 68700.
        part[0] = part[0] % 12 + (rest == "PM" ? 12 : 0);
    } else if (!rest.empty()) {
        return 0;
    }
    if (part[0] > 23 || part[1] > 59 || part[2] > 59) return 0;
    return part[0] * 3600 + part[1] * 60 + part[2];
}

int ReminderSchedule::DayOfWeekNumber(const platform::DateTime& d) {
    // Sakamoto's rule.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so a leap day comes last in the counted
    // year.
    int y = d.year - (d.month < 3 ? 1 : 0);
    return (y + y / 4 - y / 100 + y / 400 + t[(d.month - 1) % 12] + d.day) % 7;
}

int ReminderSchedule::CountToDate(const std::vector<DayOfWeek>& days, int m) {
    // Day number m sits at index m - 1. Saturday (6) with minDate 3 gives 9, which becomes 2:
    // Tuesday, index 1.
    if (m >= 8) m -= 7;
    const int n = int(days.size());
    const int first = m - 1;
    // Days that forbid reminders from the minimum day on, until one allows them.
    int c = 0;
    for (int i = first; i >= 0 && i < n && !days[size_t(i)].alowRemind; ++i) ++c;
    if (c > 0) {
        if (first + c < n) return c;
        // Past the list's end: go on from its head, the next week's Monday.
        for (int i = 0; i < first && !days[size_t(i)].alowRemind; ++i) ++c;
        return c;
    }
    // The minimum day itself allows reminders (or lies outside the list).
    return 0;
}

int ReminderSchedule::SecondOnDate(const std::vector<DayOfWeek>& days, int index,
                                   const platform::DateTime& now) {
    if (days.empty()) return 0;
    const int n = int(days.size());
    // The second modulo folds negative indexes too: -1 with 7 entries gives 6.
    const DayOfWeek& day = days[size_t(((index % n) + n) % n)];
    return SecondsOfDay(day.time) - (now.hour * 3600 + now.minute * 60 + now.second);
}

ReminderSchedule::Result ReminderSchedule::Compute(const std::vector<DayOfWeek>& days, int minDate,
                                                   const platform::DateTime& now) {
    const int d = DayOfWeekNumber(now);
    const int e = CountToDate(days, minDate + d);
    Result r;
    r.days = minDate + e;
    // Widened first, since 86400 times more than 24855 days exceeds an int. Two days and a clock
    // difference of -5400 give 167400.
    r.delay = (long long)r.days * 86400 + SecondOnDate(days, r.days - 1, now);
    return r;
}

}  // namespace zarvel
