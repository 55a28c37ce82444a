#include "DirectoryHeartbeat.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

namespace zarvel::roomservice {

namespace {

using Clock = std::chrono::steady_clock;

int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A room is in the directory a moment before it is in this instance; one the directory
// holds for longer than this that the instance does not have is a write that failed.
constexpr int64_t kMissingRoomGraceMs = 10000;

}  // namespace

DirectoryHeartbeat::DirectoryHeartbeat(std::unique_ptr<DirectoryStore> store, RoomDirectory& rooms,
                                       Settings settings, Load load)
    : store_(std::move(store)), rooms_(rooms), settings_(std::move(settings)), load_(load) {}

DirectoryHeartbeat::~DirectoryHeartbeat() {
    Stop();
}

bool DirectoryHeartbeat::Start(std::string& error) {
    auto [players, rooms] = load_();
    if (store_->Beat(settings_.instance, settings_.address, players, rooms, settings_.expiryMs) ==
        DirectoryStore::Beaten::Failed) {
        error = "the room directory did not take this instance";
        return false;
    }
    store_->SweepExpired();
    List();
    thread_ = std::thread([this] { Run(); });
    return true;
}

void DirectoryHeartbeat::Stop() {
    {
        std::lock_guard guard(lock_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (store_->Leave(settings_.instance)) spdlog::info("left the room directory");
}

void DirectoryHeartbeat::Run() {
    auto nextBeat = Clock::now() + std::chrono::milliseconds(settings_.beatMs);
    auto nextList = Clock::now() + std::chrono::milliseconds(settings_.listMs);
    std::unique_lock guard(lock_);
    while (!stopping_) {
        wake_.wait_until(guard, std::min(nextBeat, nextList), [this] { return stopping_; });
        if (stopping_) break;
        guard.unlock();
        auto now = Clock::now();
        if (now >= nextBeat) {
            Beat();
            nextBeat = now + std::chrono::milliseconds(settings_.beatMs);
        }
        if (now >= nextList) {
            List();
            nextList = now + std::chrono::milliseconds(settings_.listMs);
        }
        guard.lock();
    }
}

void DirectoryHeartbeat::Beat() {
    auto [players, rooms] = load_();
    auto beaten =
        store_->Beat(settings_.instance, settings_.address, players, rooms, settings_.expiryMs);
    if (beaten == DirectoryStore::Beaten::Failed) {
        spdlog::warn("room directory: heartbeat not taken");
    } else if (beaten == DirectoryStore::Beaten::Registered) {
        // Counted gone while it was only late (a stall, the directory out of reach): its
        // rooms went with it, and are put back.
        spdlog::warn("room directory: this instance had been counted gone; its rooms are back");
        for (const auto& room : rooms_.States())
            store_->RestoreRoom(settings_.instance, room.name, room.members, room.maxMembers,
                                room.open, room.createdMs);
    }
    if (int gone = store_->SweepExpired(); gone > 0)
        spdlog::info("room directory: {} instance(s) stopped beating and left it", gone);
    store_->DropMissingRooms(settings_.instance, rooms_.Names(), WallMs() - kMissingRoomGraceMs);
}

void DirectoryHeartbeat::List() {
    std::vector<RoomDirectory::RemoteRoom> remote;
    for (auto& r : store_->ListOthers(settings_.instance, wire::kMaxListedRooms))
        remote.push_back({{std::move(r.name), r.members, r.maxMembers}, r.createdMs});
    rooms_.SetRemoteRooms(std::move(remote));
}

}  // namespace zarvel::roomservice
