#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/DateTime.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/Notifications.h"

namespace zarvel::platform {

// Reminders as transient systemd user timers, one per id and data directory (unit
// zarvel-reminder-<tag>-<id>, the tag naming the directory, so two profiles on one machine
// never replace each other's reminder), that run notify-send when they elapse, whether or
// not the game is running. A record file beside the save data remembers what was
// scheduled, for Pending().
class SystemdNotifications : public Notifications {
public:
    static constexpr const char* kFileName = "notifications-systemd.json";
    // Runs one argument vector and returns its exit status (Subprocess::Run by default).
    using Runner = std::function<int(const std::vector<std::string>&)>;

    SystemdNotifications(std::string recordPath, std::string notifySend, Clock clock = {},
                         Runner run = {});

    void Cancel(int id) override;
    std::vector<PendingNotification> Pending() const override;
    const char* backendName() const override { return "systemd"; }

    // The unit of reminder `id` for the player whose record lives at recordPath.
    static std::string UnitName(const std::string& recordPath, int id);
    // systemd-run's arguments for a timer first elapsing at local time `first` (a second
    // from now when there is none: a time already past) and then every repeatSeconds after
    // it ran, that runs notify-send. systemd expands "$NAME" in commands, so every '$' of
    // the texts is doubled to stay a '$'.
    static std::vector<std::string> TimerCommand(const std::string& unit,
                                                 const LocalNotification& n,
                                                 const std::optional<DateTime>& first,
                                                 const std::string& notifySend,
                                                 const std::string& iconPath);
    // Stops the timer and its service and forgets a failed run; each may fail harmlessly.
    static std::vector<std::vector<std::string>> CancelCommands(const std::string& unit);

protected:
    std::string Schedule(const LocalNotification& n, int64_t due) override;

private:
    void StopUnits(int id);
    std::string recordPath_;
    void Save();
    NotificationStore record_;
    std::string notifySend_;
    Runner run_;
};

}  // namespace zarvel::platform
