#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "services/DayOfWeek.h"

namespace zarvel {

// The one reminder (id 1): replaced at every start of the main scene with one that
// invites the player back a few days later, on a day that allows reminders.
class CallNotifications : public platform::Behaviour {
public:
    static constexpr int kNotificationId = 1;

    std::vector<DayOfWeek> dayOfWeek;  // Monday first
    int minDate = 4;
    int timeDelay = 10;
    bool loopRemind = true;

    void Start() override;
    int CountToDate(int minDateRemind) const;
    int SecondOnDate(int index) const;
};

}  // namespace zarvel
