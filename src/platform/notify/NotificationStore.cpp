/*
 * Holds the schedule in memory and moves it to and from a JSON file. entries_ stays sorted by due
 * time with one entry per id, because entries are added through Put, which removes the old one
 * first. Changes reach the disk only when the caller calls Save. An empty path makes Load and Save
 * succeed without touching a file.
 */
#include "platform/notify/NotificationStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zarvel::platform {

namespace {

using nlohmann::json;

const char* DeliveryName(NotificationDelivery d) {
    switch (d) {
        case NotificationDelivery::Exact:
            return "exact";
        case NotificationDelivery::ExactWhileIdle:
            return "exact-while-idle";
        default:
            return "inexact";
    }
}

NotificationDelivery DeliveryFrom(const std::string& s) {
    if (s == "exact") return NotificationDelivery::Exact;
    if (s == "exact-while-idle") return NotificationDelivery::ExactWhileIdle;
    return NotificationDelivery::Inexact;
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 and so 128. FromJson divides by 255, so a
// colour comes back to within half a step.
int Byte(float channel) {
    return int(std::lround(std::clamp(channel, 0.f, 1.f) * 255));
}

json ToJson(const PendingNotification& p) {
    const auto& n = p.notification;
    return {{"id", n.id},
            {"title", n.title},
            {"message", n.message},
            {"accent", {Byte(n.accent.r), Byte(n.accent.g), Byte(n.accent.b), Byte(n.accent.a)}},
            {"sound", n.sound},
            {"vibration", n.vibration},
            {"lights", n.lights},
            {"largeIcon", n.largeIcon},
            {"repeatSeconds", n.repeatSeconds},
            {"delivery", DeliveryName(n.delivery)},
            {"due", p.due}};
}

// Only id and due are required; other fields that are missing or of the wrong type fall back to
// defaults. Writes to out only on success.
bool FromJson(const json& j, PendingNotification* out) {
    if (!j.is_object()) return false;
    auto id = j.find("id");
    auto due = j.find("due");
    if (id == j.end() || !id->is_number_integer() || due == j.end() || !due->is_number_integer())
        return false;
    PendingNotification p;
    auto& n = p.notification;
    n.id = id->get<int>();
    if (n.id < 0 || n.id > LocalNotification::kMaxId) return false;
    p.due = due->get<int64_t>();
    auto text = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? NotificationStore::Clip(it->get<std::string>())
                                                : std::string();
    };
    auto flag = [&](const char* key) {
        auto it = j.find(key);
        return it == j.end() || !it->is_boolean() || it->get<bool>();
    };
    n.title = text("title");
    n.message = text("message");
    n.largeIcon = text("largeIcon");
    n.delivery = DeliveryFrom(text("delivery"));
    n.sound = flag("sound");
    n.vibration = flag("vibration");
    n.lights = flag("lights");
    if (auto r = j.find("repeatSeconds"); r != j.end() && r->is_number_integer())
        n.repeatSeconds = std::max<int64_t>(0, r->get<int64_t>());
    if (auto a = j.find("accent"); a != j.end() && a->is_array() && a->size() == 4) {
        float c[4];
        // A channel that is no number becomes 1, rather than spoiling the whole colour.
        for (int i = 0; i < 4; ++i)
            c[i] = (*a)[i].is_number() ? std::clamp((*a)[i].get<float>(), 0.f, 255.f) / 255 : 1;
        n.accent = {c[0], c[1], c[2], c[3]};
    }
    *out = p;
    return true;
}

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

NotificationStore::NotificationStore(std::string path) : path_(std::move(path)) {}

std::string NotificationStore::Clip(const std::string& text) {
    if (text.size() <= kMaxTextBytes) return text;
    // Steps back while the first byte cut off is a UTF-8 continuation byte, so no character is
    // split. With a limit of 10 and a three-byte character at bytes 8 to 10, end moves from 10 to
    // 8 and the character is dropped whole.
    size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string NotificationStore::Load() {
    entries_.clear();
    if (path_.empty()) return {};
    std::error_code ec;
    // No file yet is a normal first start, not an error.
    if (!std::filesystem::exists(path_, ec)) return {};
    auto size = std::filesystem::file_size(path_, ec);
    if (ec || size > kMaxFileBytes) return path_ + ": not a notification schedule (too large)";
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("pending") ||
        !doc["pending"].is_array())
        return path_ + ": not a notification schedule";
    for (const auto& j : doc["pending"]) {
        PendingNotification p;
        // A bad entry is skipped and the rest are kept. Put sorts them, and of two with the same
        // id the later one wins.
        if (FromJson(j, &p)) Put(p);
    }
    return {};
}

std::string NotificationStore::Save() const {
    if (path_.empty()) return {};
    json doc = {{"version", 1}, {"pending", json::array()}};
    for (const auto& p : entries_) doc["pending"].push_back(ToJson(p));
    std::string text = doc.dump(2) + "\n";

    // Written next to the real file and renamed over it, so a failure on the way leaves the old
    // schedule whole.
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Errno("cannot write " + tmp);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built first, since close and unlink can change errno.
            std::string err = Errno("cannot write " + tmp);
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += size_t(n);
    }
    // The data has to be on disk before the rename; otherwise a crash could leave the new name on
    // an empty or partial file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string err = Errno("cannot write " + tmp);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        std::string err = Errno("cannot replace " + path_);
        ::unlink(tmp.c_str());
        return err;
    }
    // The rename itself reaches the disk with the directory.
    std::string dir = std::filesystem::path(path_).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

void NotificationStore::Put(const PendingNotification& p) {
    Remove(p.notification.id);
    // upper_bound places an entry after those with the same due time, so ties keep the order in
    // which they were put.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), p.due,
                               [](int64_t due, const auto& e) { return due < e.due; });
    entries_.insert(at, p);
}

bool NotificationStore::Remove(int id) {
    return std::erase_if(entries_, [id](const auto& e) { return e.notification.id == id; }) > 0;
}

std::vector<LocalNotification> NotificationStore::TakeDue(int64_t now) {
    std::vector<LocalNotification> due;
    std::vector<PendingNotification> later;
    for (const auto& p : entries_) {
        if (p.due > now) continue;
        due.push_back(p.notification);
        if (int64_t every = p.notification.repeatSeconds; every > 0) {
            PendingNotification next = p;
            // Moves to the first showing after now, in step with the original times. With due 100,
            // every 60 and now 250, 150 / 60 is 2, so 3 intervals are added and next.due is 280.
            next.due += ((now - p.due) / every + 1) * every;  // missed showings are not repeated
            // Kept aside, because Put would change entries_ while the loop walks it.
            later.push_back(next);
        }
    }
    std::erase_if(entries_, [now](const auto& e) { return e.due <= now; });
    for (const auto& p : later) Put(p);
    return due;
}

}  // namespace zarvel::platform
