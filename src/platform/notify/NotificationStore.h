#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/notify/LocalNotification.h"

namespace zarvel::platform {

// The schedule of pending notifications in a small JSON file, written whole to a temporary
// file beside it and renamed over it, so a crash leaves the old or the new schedule, never
// half of one. An empty path keeps the schedule in memory only.
class NotificationStore {
public:
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    static constexpr size_t kMaxTextBytes = 4096;

    explicit NotificationStore(std::string path);

    // A missing file is an empty schedule. A damaged one is also read as empty (and the
    // error returned), so that the next save replaces it; entries that do not make sense
    // are skipped.
    std::string Load();
    std::string Save() const;

    void Put(const PendingNotification& p);  // replaces the same id
    bool Remove(int id);
    // Takes out what is due at now: one-shots leave the schedule, repeating ones move to
    // their first showing after now. Each due notification is returned once.
    std::vector<LocalNotification> TakeDue(int64_t now);

    const std::vector<PendingNotification>& entries() const { return entries_; }
    const std::string& path() const { return path_; }

    // Text fit for the file: longer titles and messages are cut at a character boundary.
    static std::string Clip(const std::string& text);

private:
    std::string path_;
    std::vector<PendingNotification> entries_;  // soonest first
};

}  // namespace zarvel::platform
