#pragma once
#include <functional>
#include <string>

#include "platform/notify/NotificationStore.h"
#include "platform/notify/Notifications.h"

namespace zarvel::platform {

// Reminders kept in a schedule file in the data directory, for sessions without systemd
// user timers. Nothing runs while the game is closed, so a reminder that came due shows
// when the game next starts (through Show: a desktop notification, or a log line).
class FileNotifications : public Notifications {
public:
    static constexpr const char* kFileName = "notifications.json";
    using Show = std::function<void(const LocalNotification&)>;

    // An empty path keeps the schedule in memory. Loads the schedule and shows what is due.
    FileNotifications(std::string path, Clock clock, Show show);

    void Cancel(int id) override;
    std::vector<PendingNotification> Pending() const override;
    const char* backendName() const override { return "file"; }

    // Shows every reminder due now and saves the schedule; returns how many showed.
    int ShowDue();

protected:
    std::string Schedule(const LocalNotification& n, int64_t due) override;

private:
    void Save();
    NotificationStore store_;
    Show show_;
};

}  // namespace zarvel::platform
