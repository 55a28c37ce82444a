#pragma once
#include <string>

namespace zarvel {

// One day of the reminder's week (the list starts on Monday).
struct DayOfWeek {
    std::string dayName;  // for the scene's author only
    bool alowRemind = true;
    std::string time = "19:00";  // time of day of a reminder on this day
};

}  // namespace zarvel
