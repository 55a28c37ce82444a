/*
 * Holds the process's one notification service and the steps both backends share. Open may probe
 * the desktop session, then picks a backend and installs it; callers reach it through Get. Both
 * scheduling calls turn their time into epoch seconds and pass through Checked, which refuses bad
 * ids and intervals and clips the texts before the backend's own Schedule runs.
 */
#include "platform/notify/Notifications.h"

#include <ctime>

#include "platform/core/Log.h"
#include "platform/notify/DesktopSession.h"
#include "platform/notify/FileNotifications.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/SystemdNotifications.h"

namespace zarvel::platform {

namespace {

// Null until Install or Get fills it, and null again after Close.
std::unique_ptr<Notifications>& Service() {
    static std::unique_ptr<Notifications> service;
    return service;
}

}  // namespace

std::string Notifications::ScheduleIn(const LocalNotification& n, int64_t delaySeconds) {
    // A negative delay counts as none: -5 gives a due time of now.
    return Checked(n, Now() + std::max<int64_t>(0, delaySeconds));
}

std::string Notifications::ScheduleAt(const LocalNotification& n, const DateTime& localTime) {
    if (!localTime.IsValid()) return "not a valid date and time";
    return Checked(n, ToEpoch(localTime));
}

// Turns bad input into an error text before the backend sees it, so a refused call leaves a
// pending reminder of that id as it was.
std::string Notifications::Checked(const LocalNotification& n, int64_t due) {
    if (n.id < 0 || n.id > LocalNotification::kMaxId)
        return "notification ids run from 0 to " + std::to_string(LocalNotification::kMaxId);
    if (n.repeatSeconds < 0) return "a repeating notification needs a positive interval";
    LocalNotification clipped = n;
    clipped.title = NotificationStore::Clip(n.title);
    clipped.message = NotificationStore::Clip(n.message);
    return Schedule(clipped, due);
}

nlohmann::json Notifications::ToJson() const {
    // An explicit array, so an empty schedule dumps as [] and not as null.
    nlohmann::json pending = nlohmann::json::array();
    for (const auto& p : Pending())
        pending.push_back({{"id", p.notification.id},
                           {"title", p.notification.title},
                           {"message", p.notification.message},
                           {"due", LocalText(p.due)},
                           {"repeatSeconds", p.notification.repeatSeconds}});
    return {{"backend", backendName()}, {"pending", pending}};
}

void Notifications::Open(const std::string& dataDir, Backend backend, bool desktop) {
    DesktopSession::Facts facts;
    if (desktop) facts = DesktopSession::Probe();
    bool systemd = backend == Backend::Systemd || (backend == Backend::Auto && facts.CanSchedule());
    // True only when systemd was asked for by name, since Auto already required CanSchedule.
    if (systemd && !facts.CanSchedule()) {
        Log::Get().warn(
            "notifications: no systemd user manager with a notification service here; "
            "reminders wait for the next start instead");
        systemd = false;
    }
    if (systemd) {
        Install(std::make_unique<SystemdNotifications>(
            dataDir + "/" + SystemdNotifications::kFileName, facts.notifySend));
        return;
    }
    // The callback keeps its own copy of facts, because it can run after this call has returned.
    // When Show returns false the reminder goes to the log.
    Install(std::make_unique<FileNotifications>(
        dataDir + "/" + FileNotifications::kFileName, nullptr, [facts](const LocalNotification& n) {
            if (!DesktopSession::Show(n, facts))
                Log::Get().info("reminder {}: {}: {}", n.id, n.title, n.message);
        }));
}

// Destroys the service held before, so a reference from an earlier Get must not be used after
// this.
void Notifications::Install(std::unique_ptr<Notifications> service) {
    Service() = std::move(service);
}

Notifications& Notifications::Get() {
    auto& s = Service();
    if (!s)
        s = std::make_unique<FileNotifications>("", nullptr, [](const LocalNotification& n) {
            Log::Get().info("reminder {}: {}: {}", n.id, n.title, n.message);
        });
    return *s;
}

void Notifications::Close() {
    Service().reset();
}

// *out is written only on a match.
bool Notifications::ParseBackend(const std::string& text, Backend* out) {
    if (text == "auto")
        *out = Backend::Auto;
    else if (text == "systemd")
        *out = Backend::Systemd;
    else if (text == "file")
        *out = Backend::File;
    else
        return false;
    return true;
}

int64_t Notifications::RealClock() {
    return int64_t(std::time(nullptr));
}

int64_t Notifications::ToEpoch(const DateTime& t) {
    std::tm tm{};
    // struct tm counts years from 1900 and months from 0: December 2026 becomes 126 and 11.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // whichever applies on that day
    return int64_t(std::mktime(&tm));
}

DateTime Notifications::ToLocal(int64_t epoch) {
    std::time_t tt = std::time_t(epoch);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string Notifications::LocalText(int64_t epoch) {
    return DateTimeText(ToLocal(epoch));
}

std::string Notifications::DateTimeText(const DateTime& t) {
    // Six ints of at most 11 characters, five separators and the end mark need 72 bytes.
    char buf[80];  // room for any int, so nothing is ever cut
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

}  // namespace zarvel::platform
