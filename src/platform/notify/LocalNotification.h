#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Math.h"

namespace zarvel::platform {

// How closely a one-shot notification keeps its time (phones batch inexact ones).
enum class NotificationDelivery { Inexact, Exact, ExactWhileIdle };

// One notification as the game describes it; a backend shows what its desktop can.
struct LocalNotification {
    int id = 1;  // 0 .. kMaxId; scheduling an id again replaces it
    std::string title;
    std::string message;
    Color accent;
    bool sound = true;
    bool vibration = true;
    bool lights = true;
    std::string largeIcon;      // a picture of the game by name, e.g. "app_icon"
    int64_t repeatSeconds = 0;  // 0: once; otherwise shown again after every interval
    NotificationDelivery delivery = NotificationDelivery::Inexact;

    static constexpr int kMaxId = 999999;
};

// A scheduled notification and when it shows next, in seconds since the epoch.
struct PendingNotification {
    LocalNotification notification;
    int64_t due = 0;
};

}  // namespace zarvel::platform
