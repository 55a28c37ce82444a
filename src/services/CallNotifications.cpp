/*
 * Replaces the pending reminder with a newly computed one at start. The weekday settings and the
 * current time go to ReminderSchedule, which returns a delay; the text comes from the current
 * language, and the notification service receives both.
 */
#include "services/CallNotifications.h"

#include "lang/AllLanguages.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/notify/Notifications.h"
#include "services/ReminderSchedule.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

int CallNotifications::CountToDate(int minDateRemind) const {
    return ReminderSchedule::CountToDate(dayOfWeek, minDateRemind);
}

int CallNotifications::SecondOnDate(int index) const {
    return ReminderSchedule::SecondOnDate(dayOfWeek, index, Device::Now());
}

void CallNotifications::Start() {
    auto& service = Notifications::Get();
    // Cancelling comes before the checks, so when the week is empty or the language has no text,
    // the old reminder is still withdrawn.
    service.Cancel(kNotificationId);
    // A negative index becomes a huge value in size_t and so fails the range checks below.
    const size_t lang = size_t(Modules::indexLanguage);
    if (dayOfWeek.empty() || lang >= AllLanguages::notifiTitle.size() ||
        lang >= AllLanguages::notifiContent.size())
        return;
    auto when = ReminderSchedule::Compute(dayOfWeek, minDate, Device::Now());
    timeDelay = int(when.delay);
    Log::Get().debug("=====\nRimind after: {} days count down: {} secs\n======", when.days,
                     timeDelay);
    LocalNotification n;
    n.id = kNotificationId;
    n.title = AllLanguages::notifiTitle[lang];
    n.message = AllLanguages::notifiContent[lang];
    n.accent = Color(255 / 255.0f, 68 / 255.0f, 68 / 255.0f, 1);
    n.sound = n.vibration = n.lights = true;
    n.largeIcon = "app_icon";
    n.delivery = NotificationDelivery::Inexact;
    // A repeating reminder comes back after the same delay as its first showing.
    n.repeatSeconds = loopRemind ? when.delay : 0;
    // The result is an error text, empty on success; a failure is logged and the game goes on.
    if (auto err = service.ScheduleIn(n, when.delay); !err.empty())
        Log::Get().info("reminder not scheduled: {}", err);
}

}  // namespace zarvel
