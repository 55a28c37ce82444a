#pragma once

namespace zarvel::platform {

// A local calendar date and wall-clock time, to the second.
struct DateTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    // True when every field names a real moment of the Gregorian calendar (years 1..9999).
    bool IsValid() const;
    static int DaysInMonth(int year, int month);
    bool operator==(const DateTime&) const = default;
};

}  // namespace zarvel::platform
