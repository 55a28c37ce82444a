/*
 * Keeps reminders in a NotificationStore and hands them to the show_ callback once a check finds
 * them due. Schedule, Cancel and ShowDue save after changing the store; a failed save is logged
 * and the change stays in memory.
 */
#include "platform/notify/FileNotifications.h"

#include "platform/core/Log.h"

namespace zarvel::platform {

FileNotifications::FileNotifications(std::string path, Clock clock, Show show)
    : Notifications(std::move(clock)), store_(std::move(path)), show_(std::move(show)) {
    if (auto err = store_.Load(); !err.empty())
        Log::Get().warn("notifications: {}; starting an empty schedule", err);
    ShowDue();
}

int FileNotifications::ShowDue() {
    auto due = store_.TakeDue(Now());
    if (due.empty()) return 0;
    // Saved before showing, so that a reminder does not come up again at the next start if the
    // game ends in between.
    Save();
    for (const auto& n : due)
        if (show_) show_(n);
    return int(due.size());
}

std::string FileNotifications::Schedule(const LocalNotification& n, int64_t due) {
    store_.Put({n, due});
    std::string err = store_.Save();
    if (!err.empty()) Log::Get().warn("notifications: {}", err);
    return err;
}

void FileNotifications::Cancel(int id) {
    if (store_.Remove(id)) Save();
}

std::vector<PendingNotification> FileNotifications::Pending() const {
    return store_.entries();
}

void FileNotifications::Save() {
    if (auto err = store_.Save(); !err.empty()) Log::Get().warn("notifications: {}", err);
}

}  // namespace zarvel::platform
