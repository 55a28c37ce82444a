/*
 * Hands each reminder to systemd as a transient timer and keeps a record of what was handed over.
 * Schedule and Cancel first stop the units of that id; Schedule then starts the new timer, and the
 * record follows the outcome. Commands go through run_, while the static builders only put names
 * and arguments together. Pending reads the record alone and does not ask systemd.
 */
#include "platform/notify/SystemdNotifications.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/notify/DesktopSession.h"
#include "platform/notify/Subprocess.h"

namespace zarvel::platform {

namespace {

constexpr double kCommandTimeout = 5;

// Text such as "$5 off" comes out as "$$5 off".
std::string DoubleDollars(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

// record_ may take recordPath by move because recordPath_, declared before it, has been copied by
// then.
SystemdNotifications::SystemdNotifications(std::string recordPath, std::string notifySend,
                                           Clock clock, Runner run)
    : Notifications(std::move(clock)),
      recordPath_(recordPath),
      record_(std::move(recordPath)),
      notifySend_(std::move(notifySend)),
      run_(run ? std::move(run) : [](const std::vector<std::string>& argv) {
          return Subprocess::Run(argv, kCommandTimeout);
      }) {
    if (auto err = record_.Load(); !err.empty())
        Log::Get().warn("notifications: {}; starting an empty record", err);
}

std::string SystemdNotifications::UnitName(const std::string& recordPath, int id) {
    // FNV-1a of the record's path: stable across starts, different for each data directory.
    uint32_t h = 2166136261u;
    for (unsigned char c : recordPath) h = (h ^ c) * 16777619u;
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", unsigned(h));
    return "zarvel-reminder-" + std::string(tag) + "-" + std::to_string(id);
}

std::vector<std::string> SystemdNotifications::TimerCommand(const std::string& unit,
                                                            const LocalNotification& n,
                                                            const std::optional<DateTime>& first,
                                                            const std::string& notifySend,
                                                            const std::string& iconPath) {
    std::vector<std::string> argv = {
        "systemd-run", "--user",         "--quiet",
        "--collect",   "--unit=" + unit, "--description=Zarvel reminder " + std::to_string(n.id)};
    // A calendar time already past would never elapse.
    argv.push_back(first ? "--on-calendar=" + DateTimeText(*first) : "--on-active=1s");
    if (n.repeatSeconds > 0)
        argv.push_back("--on-unit-active=" + std::to_string(n.repeatSeconds) + "s");
    // systemd's default lets a timer slip by up to a minute, like an inexact alarm.
    if (n.delivery != NotificationDelivery::Inexact)
        argv.push_back("--timer-property=AccuracySec=1s");
    // Ends systemd-run's own options, so nothing in the reminder's command is taken as one.
    argv.push_back("--");
    for (auto& a : DesktopSession::ShowCommand(n, notifySend, iconPath))
        argv.push_back(DoubleDollars(a));
    return argv;
}

std::vector<std::vector<std::string>> SystemdNotifications::CancelCommands(
    const std::string& unit) {
    return {{"systemctl", "--user", "stop", unit + ".timer", unit + ".service"},
            {"systemctl", "--user", "reset-failed", unit + ".timer", unit + ".service"}};
}

void SystemdNotifications::StopUnits(int id) {
    // Exit statuses are ignored, since a new id normally has no units to stop.
    for (const auto& argv : CancelCommands(UnitName(recordPath_, id))) run_(argv);
}

std::string SystemdNotifications::Schedule(const LocalNotification& n, int64_t due) {
    // The old timer must go first, as systemd-run cannot create a unit whose name is in use.
    StopUnits(n.id);
    std::optional<DateTime> first;
    // A due time equal to now counts as past and leaves first empty.
    if (due > Now()) first = ToLocal(due);
    auto argv = TimerCommand(UnitName(recordPath_, n.id), n, first, notifySend_,
                             DesktopSession::IconPath(n.largeIcon));
    if (int status = run_(argv); status != 0) {
        // The old timer is already stopped, so its entry must not remain in the record.
        record_.Remove(n.id);
        Save();
        std::string err = "systemd-run could not schedule reminder " + std::to_string(n.id) +
                          " (status " + std::to_string(status) + ")";
        Log::Get().warn("notifications: {}", err);
        return err;
    }
    record_.Put({n, due});
    Save();
    return {};
}

void SystemdNotifications::Cancel(int id) {
    // The units are stopped even when the record has no such id; the file is written only if an
    // entry was removed.
    StopUnits(id);
    if (record_.Remove(id)) Save();
}

std::vector<PendingNotification> SystemdNotifications::Pending() const {
    // The timers show what came due on their own; the record only moves on.
    NotificationStore ahead = record_;
    // Works on the copy: a one-shot past its time drops out, and a reminder due at 1000 and every
    // 60 seconds shows 1180 when now is 1130.
    ahead.TakeDue(Now());
    return ahead.entries();
}

void SystemdNotifications::Save() {
    if (auto err = record_.Save(); !err.empty()) Log::Get().warn("notifications: {}", err);
}

}  // namespace zarvel::platform
