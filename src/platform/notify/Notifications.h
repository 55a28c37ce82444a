#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/device/DateTime.h"
#include "platform/notify/LocalNotification.h"

namespace zarvel::platform {

// The local notification service: reminders scheduled by id that show while the game is
// closed. Two backends: systemd user timers that run notify-send (SystemdNotifications),
// and a schedule file whose due reminders show at the next start (FileNotifications).
class Notifications {
public:
    // Seconds since the epoch now; replaceable in tests.
    using Clock = std::function<int64_t()>;
    enum class Backend { Auto, Systemd, File };

    virtual ~Notifications() = default;

    // Each replaces a pending notification of the same id. Returns "" or what went wrong.
    std::string ScheduleIn(const LocalNotification& n, int64_t delaySeconds);
    std::string ScheduleAt(const LocalNotification& n, const DateTime& localTime);
    virtual void Cancel(int id) = 0;
    // What is scheduled, soonest first.
    virtual std::vector<PendingNotification> Pending() const = 0;
    virtual const char* backendName() const = 0;
    // For the game's state dump: the backend and every pending notification.
    nlohmann::json ToJson() const;

    // Picks the backend of this session and shows reminders that came due while the game
    // was closed. Without desktop (headless runs) nothing reaches the desktop: the file
    // backend, and due reminders go to the log.
    static void Open(const std::string& dataDir, Backend backend, bool desktop);
    static void Install(std::unique_ptr<Notifications> service);
    // The service of the session; a schedule kept in memory only before Open.
    static Notifications& Get();
    static void Close();
    // "auto", "systemd", "file"; false for anything else.
    static bool ParseBackend(const std::string& text, Backend* out);

    static int64_t RealClock();
    static int64_t ToEpoch(const DateTime& local);
    static DateTime ToLocal(int64_t epoch);
    static std::string LocalText(int64_t epoch);  // "2026-12-27 19:00:00"
    static std::string DateTimeText(const DateTime& t);

protected:
    explicit Notifications(Clock clock) : clock_(clock ? std::move(clock) : RealClock) {}
    virtual std::string Schedule(const LocalNotification& n, int64_t due) = 0;
    int64_t Now() const { return clock_(); }

private:
    std::string Checked(const LocalNotification& n, int64_t due);
    Clock clock_;
};

}  // namespace zarvel::platform
