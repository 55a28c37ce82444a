#pragma once
// What the relay threads of zarvel-rooms share: the rooms, the quick match's queue of open
// rooms with a free seat, and the places players hold per listen address and per source
// address. Each relay thread owns its peers (the kernel hands a player to one thread's
// socket by its address); a room names its members by id and thread, and a thread reaches
// a member of another thread only through that thread's mailbox.
//
// Admissions are decided under the directory's lock, so two joins racing for the last seat
// on two threads never both get it. A room's own lock guards its objects and is all the
// relay of a frame takes; its members and open flag change under both locks (the directory's
// first), so either lock is enough to read them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rooms/RoomProtocol.h"

namespace zarvel::roomservice {

namespace wire = zarvel::platform::rooms;

class RoomDirectory {
public:
    struct Member {
        uint32_t id = 0;
        uint32_t thread = 0;  // the relay thread that owns the peer
        std::string name;
        void* local = nullptr;  // the owning thread's own record; no other thread reads it
    };
    struct Room {
        uint64_t seq = 0;
        int64_t createdMs = 0;  // wall clock: orders the lobby with other instances' rooms
        std::string name;
        uint8_t maxMembers = wire::kMaxMembers;
        bool open = true;
        std::atomic<bool> ended{false};  // its master left: nobody is in it any more
        std::vector<Member> members;     // the master client first
        std::vector<wire::WireObject> objects;
        std::mutex lock;
    };
    using RoomPtr = std::shared_ptr<Room>;

    // What an admission tells the player let in, and whom else to tell.
    struct Admission {
        RoomPtr room;
        const char* refusal = nullptr;  // why not, when room is empty
        wire::msg::RoomJoined joined;
        std::vector<Member> others;
    };
    // Who is left to hear of a member leaving; with `ended`, the room ended with its master.
    struct Departure {
        bool ended = false;
        std::vector<Member> others;
    };

    // A room of another instance sharing the lobby, as the shared directory last listed it.
    struct RemoteRoom {
        wire::WireRoom room;
        int64_t createdMs = 0;
        bool operator==(const RemoteRoom&) const = default;
    };
    // What a room is now, for the shared directory.
    struct RoomState {
        std::string name;
        size_t members = 0;
        uint8_t maxMembers = 0;
        bool open = true;
        int64_t createdMs = 0;
    };

    explicit RoomDirectory(size_t addresses) : addressPeers_(addresses, 0) {}

    // A new room with `creator` its master; refused when the name is taken. An empty name
    // takes the next free "Room-N". createdMs 0 is now.
    Admission Create(const std::string& name, uint8_t maxMembers, const Member& creator,
                     int64_t createdMs = 0);
    Admission Join(const std::string& name, const Member& joiner);
    // The oldest open room with a free seat; no room and no refusal when there is none.
    Admission JoinRandom(const Member& joiner);
    // The quick match in one step under the lock: the oldest open room with a free seat, or
    // else a new room of two with `searcher` its master. Of two searchers at the same moment
    // (on any threads), the first makes the room and the second takes its seat.
    Admission JoinOrCreate(const Member& searcher);
    Departure Leave(Room& room, uint32_t id);
    // The master opens or closes its room; the members to tell, or nothing when refused.
    std::optional<std::vector<Member>> SetOpen(Room& room, uint32_t id, bool open);
    wire::msg::RoomList List();
    // This instance's open rooms and the other instances', oldest first.
    wire::msg::RoomList ListWithRemote();
    // Replaces the other instances' rooms (a change counts as one for the lobby).
    void SetRemoteRooms(std::vector<RemoteRoom> rooms);
    std::optional<RoomState> StateOf(const std::string& name);
    std::vector<std::string> Names();
    std::vector<RoomState> States();
    // Counts every change the lobby would see.
    uint64_t version() const { return version_.load(std::memory_order_relaxed); }
    size_t rooms() const { return roomCount_.load(std::memory_order_relaxed); }

    // A place at a listen address, or from a source address, within its cap.
    bool TakeAddressPlace(size_t address, size_t cap);
    void GiveAddressPlace(size_t address);
    bool TakeSourcePlace(uint32_t source, size_t cap);
    void GiveSourcePlace(uint32_t source);

private:
    // With the directory's lock held.
    Admission CreateLocked(const std::string& name, uint8_t maxMembers, const Member& creator,
                           int64_t createdMs);
    Admission AdmitLocked(const RoomPtr& room, const Member& joiner, bool created);
    void UpdateJoinableLocked(Room& room);

    std::mutex lock_;
    std::unordered_map<std::string, RoomPtr> rooms_;
    std::map<uint64_t, RoomPtr> joinable_;  // open rooms with a free seat, oldest first
    uint64_t nextRoomSeq_ = 1;
    std::atomic<uint64_t> version_{0};
    std::atomic<size_t> roomCount_{0};
    std::vector<size_t> addressPeers_;
    std::unordered_map<uint32_t, size_t> sourcePeers_;
    std::vector<RemoteRoom> remote_;
};

}  // namespace zarvel::roomservice
