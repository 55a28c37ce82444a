#pragma once
#include <string>
#include <vector>

#include "platform/notify/LocalNotification.h"

namespace zarvel::platform {

// What the player's desktop session offers for reminders, and how one is shown now.
class DesktopSession {
public:
    struct Facts {
        bool sessionBus = false;           // a D-Bus session bus to reach
        bool notificationService = false;  // org.freedesktop.Notifications on it
        bool userManager = false;          // systemd --user running (or degraded)
        std::string notifySend;            // full path of notify-send, "" when missing
        bool CanShow() const { return sessionBus && notificationService && !notifySend.empty(); }
        bool CanSchedule() const { return CanShow() && userManager; }
    };

    // Looks without side effects; runs systemctl and gdbus only when a session bus exists,
    // each bounded by a short timeout.
    static Facts Probe();

    // notify-send's argument vector for n: the texts are separate arguments after "--", so
    // a title starting with '-' is still a title. Accent colour, vibration and lights have
    // no desktop counterpart; a silent notification asks the server to suppress its sound.
    static std::vector<std::string> ShowCommand(const LocalNotification& n,
                                                const std::string& notifySend,
                                                const std::string& iconPath);
    // The picture file of a large icon name ("app_icon"), or "" when the game has none.
    static std::string IconPath(const std::string& name);
    // Shows n at once through notify-send; false when it could not.
    static bool Show(const LocalNotification& n, const Facts& facts);
};

}  // namespace zarvel::platform
