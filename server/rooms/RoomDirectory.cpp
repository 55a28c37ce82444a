#include "RoomDirectory.h"

#include <algorithm>
#include <chrono>

namespace zarvel::roomservice {

RoomDirectory::Admission RoomDirectory::Create(const std::string& requested, uint8_t maxMembers,
                                               const Member& creator, int64_t createdMs) {
    std::lock_guard guard(lock_);
    return CreateLocked(requested, maxMembers, creator, createdMs);
}

RoomDirectory::Admission RoomDirectory::JoinOrCreate(const Member& searcher) {
    std::lock_guard guard(lock_);
    if (!joinable_.empty()) return AdmitLocked(joinable_.begin()->second, searcher, false);
    return CreateLocked({}, 0, searcher, 0);
}

RoomDirectory::Admission RoomDirectory::CreateLocked(const std::string& requested,
                                                     uint8_t maxMembers, const Member& creator,
                                                     int64_t createdMs) {
    std::string name = requested;
    if (name.empty()) {
        while (rooms_.count("Room-" + std::to_string(nextRoomSeq_))) ++nextRoomSeq_;
        name = "Room-" + std::to_string(nextRoomSeq_);
    }
    if (rooms_.count(name)) {
        Admission refused;
        refused.refusal = "Room name already exists";
        return refused;
    }
    auto room = std::make_shared<Room>();
    room->seq = nextRoomSeq_++;
    room->createdMs = createdMs != 0 ? createdMs
                                     : std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
    room->name = name;
    // Rooms hold at most two; 0 asks for the most.
    room->maxMembers =
        maxMembers == 0 ? wire::kMaxMembers : std::min<uint8_t>(maxMembers, wire::kMaxMembers);
    rooms_[name] = room;
    roomCount_.store(rooms_.size(), std::memory_order_relaxed);
    return AdmitLocked(room, creator, true);
}

RoomDirectory::Admission RoomDirectory::Join(const std::string& name, const Member& joiner) {
    std::lock_guard guard(lock_);
    auto it = rooms_.find(name);
    Admission refused;
    if (it == rooms_.end())
        refused.refusal = "No room of that name";
    else if (!it->second->open)
        refused.refusal = "The room is closed";
    else if (it->second->members.size() >= it->second->maxMembers)
        refused.refusal = "The room is full";
    if (refused.refusal) return refused;
    return AdmitLocked(it->second, joiner, false);
}

RoomDirectory::Admission RoomDirectory::JoinRandom(const Member& joiner) {
    std::lock_guard guard(lock_);
    if (joinable_.empty()) return {};
    RoomPtr room = joinable_.begin()->second;
    return AdmitLocked(room, joiner, false);
}

RoomDirectory::Admission RoomDirectory::AdmitLocked(const RoomPtr& room, const Member& joiner,
                                                    bool created) {
    Admission a;
    a.room = room;
    {
        std::lock_guard roomGuard(room->lock);
        room->members.push_back(joiner);
        a.joined.created = created;
        a.joined.name = room->name;
        a.joined.maxMembers = room->maxMembers;
        a.joined.open = room->open;
        a.joined.masterId = room->members.front().id;
        for (const Member& m : room->members) {
            a.joined.members.push_back({m.id, m.name});
            if (m.id != joiner.id) a.others.push_back(m);
        }
        a.joined.objects = room->objects;
    }
    UpdateJoinableLocked(*room);
    return a;
}

RoomDirectory::Departure RoomDirectory::Leave(Room& room, uint32_t id) {
    std::lock_guard guard(lock_);
    Departure d;
    std::lock_guard roomGuard(room.lock);
    auto it = std::find_if(room.members.begin(), room.members.end(),
                           [&](const Member& m) { return m.id == id; });
    if (it == room.members.end()) return d;  // the room ended under it already
    bool wasMaster = it == room.members.begin();
    room.members.erase(it);
    std::erase_if(room.objects, [&](const wire::WireObject& o) { return o.owner == id; });
    d.others = room.members;
    if (wasMaster) {
        // The room ends with its master: the others are out of it.
        d.ended = true;
        room.ended = true;
        room.members.clear();
        joinable_.erase(room.seq);
        rooms_.erase(room.name);
        roomCount_.store(rooms_.size(), std::memory_order_relaxed);
        version_.fetch_add(1, std::memory_order_relaxed);
        return d;
    }
    UpdateJoinableLocked(room);
    return d;
}

std::optional<std::vector<RoomDirectory::Member>> RoomDirectory::SetOpen(Room& room, uint32_t id,
                                                                         bool open) {
    std::lock_guard guard(lock_);
    std::vector<Member> members;
    {
        std::lock_guard roomGuard(room.lock);
        if (room.ended || room.members.empty() || room.members.front().id != id)
            return std::nullopt;
        room.open = open;
        members = room.members;
    }
    UpdateJoinableLocked(room);
    return members;
}

void RoomDirectory::UpdateJoinableLocked(Room& room) {
    // Called with the directory's lock held, which is enough to read the members.
    bool joinable =
        !room.ended && room.open && room.members.size() < room.maxMembers && !room.members.empty();
    auto it = rooms_.find(room.name);
    if (joinable && it != rooms_.end())
        joinable_[room.seq] = it->second;
    else
        joinable_.erase(room.seq);
    version_.fetch_add(1, std::memory_order_relaxed);
}

wire::msg::RoomList RoomDirectory::List() {
    std::lock_guard guard(lock_);
    wire::msg::RoomList list;
    for (const auto& [seq, room] : joinable_) {
        if (list.rooms.size() >= wire::kMaxListedRooms) break;
        list.rooms.push_back(
            {room->name, static_cast<uint8_t>(room->members.size()), room->maxMembers});
    }
    return list;
}

wire::msg::RoomList RoomDirectory::ListWithRemote() {
    std::lock_guard guard(lock_);
    std::vector<RemoteRoom> all;
    for (const auto& [seq, room] : joinable_)
        all.push_back({{room->name, static_cast<uint8_t>(room->members.size()), room->maxMembers},
                       room->createdMs});
    all.insert(all.end(), remote_.begin(), remote_.end());
    std::stable_sort(all.begin(), all.end(), [](const RemoteRoom& a, const RemoteRoom& b) {
        return a.createdMs < b.createdMs;
    });
    wire::msg::RoomList list;
    for (const RemoteRoom& r : all) {
        if (list.rooms.size() >= wire::kMaxListedRooms) break;
        list.rooms.push_back(r.room);
    }
    return list;
}

void RoomDirectory::SetRemoteRooms(std::vector<RemoteRoom> rooms) {
    std::lock_guard guard(lock_);
    if (rooms == remote_) return;
    remote_ = std::move(rooms);
    version_.fetch_add(1, std::memory_order_relaxed);
}

std::optional<RoomDirectory::RoomState> RoomDirectory::StateOf(const std::string& name) {
    std::lock_guard guard(lock_);
    auto it = rooms_.find(name);
    if (it == rooms_.end()) return std::nullopt;
    const Room& room = *it->second;
    return RoomState{room.name, room.members.size(), room.maxMembers, room.open, room.createdMs};
}

std::vector<RoomDirectory::RoomState> RoomDirectory::States() {
    std::lock_guard guard(lock_);
    std::vector<RoomState> states;
    for (const auto& [name, room] : rooms_)
        states.push_back(
            {room->name, room->members.size(), room->maxMembers, room->open, room->createdMs});
    return states;
}

std::vector<std::string> RoomDirectory::Names() {
    std::lock_guard guard(lock_);
    std::vector<std::string> names;
    for (const auto& [name, room] : rooms_) names.push_back(name);
    return names;
}

bool RoomDirectory::TakeAddressPlace(size_t address, size_t cap) {
    std::lock_guard guard(lock_);
    if (addressPeers_[address] >= cap) return false;
    ++addressPeers_[address];
    return true;
}

void RoomDirectory::GiveAddressPlace(size_t address) {
    std::lock_guard guard(lock_);
    --addressPeers_[address];
}

bool RoomDirectory::TakeSourcePlace(uint32_t source, size_t cap) {
    std::lock_guard guard(lock_);
    size_t& held = sourcePeers_[source];
    if (held >= cap) {
        if (held == 0) sourcePeers_.erase(source);
        return false;
    }
    ++held;
    return true;
}

void RoomDirectory::GiveSourcePlace(uint32_t source) {
    std::lock_guard guard(lock_);
    auto it = sourcePeers_.find(source);
    if (it != sourcePeers_.end() && --it->second == 0) sourcePeers_.erase(it);
}

}  // namespace zarvel::roomservice
