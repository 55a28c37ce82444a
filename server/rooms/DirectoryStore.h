#pragma once
// The rooms directory that several instances of zarvel-rooms share in PostgreSQL: each
// instance's row (its public address, its load, and when it was last heard of) and a row for
// every room of every instance. A room with a free seat is handed out under a row lock, so
// two instances never give one waiting room to two players; a seat given to a player of
// another instance is held for it under a ticket until it arrives. An instance that stops
// beating drops out, its rooms with it.
//
// One store is one connection, for one thread. Every statement is parameterised; errors are
// logged with libpq's message, which never carries the password.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace zarvel::roomservice {

class DirectoryStore {
public:
    // A seat handed out: in a room of this instance (`here`), or of the instance at `address`.
    struct Seat {
        std::string name;
        bool here = true;
        std::string address;
        bool created = false;           // no room was waiting: a new one of this instance, named so
        const char* refusal = nullptr;  // when nothing was handed out, and why
    };
    struct ListedRoom {
        std::string name;
        uint8_t members = 0;
        uint8_t maxMembers = 0;
        int64_t createdMs = 0;
    };

    // Connects and makes the tables when they are missing; null with a message otherwise.
    static std::unique_ptr<DirectoryStore> Open(const std::string& url, std::string& error);
    ~DirectoryStore();
    DirectoryStore(const DirectoryStore&) = delete;
    DirectoryStore& operator=(const DirectoryStore&) = delete;

    // The connection string as it may be logged: its password left out.
    static std::string Redacted(const std::string& url);

    enum class Beaten { Failed, Renewed, Registered };
    // This instance is alive for expiryMs more, at that address with that load; Registered
    // when the directory had no row of it (its first beat, or it had been counted gone).
    Beaten Beat(const std::string& instance, const std::string& address, size_t players,
                size_t rooms, int expiryMs);
    // Puts back a room of this instance as it is (after the instance was counted gone).
    void RestoreRoom(const std::string& instance, const std::string& name, size_t members,
                     uint8_t maxMembers, bool open, int64_t createdMs);
    // Removes the instances whose time ran out, and their rooms; how many went.
    int SweepExpired();
    // This instance leaves the directory now, its rooms with it.
    bool Leave(const std::string& instance);

    // Puts down a new room of this instance; an empty name takes the next free "Room-N".
    // The name given, or nothing when it is taken (or the directory cannot be reached:
    // then `failed` is set).
    std::optional<std::string> AddRoom(const std::string& instance, const std::string& name,
                                       uint8_t maxMembers, int64_t createdMs, bool& failed);
    // The quick match: the oldest open room with a free seat on any live instance (only this
    // one's unless `anywhere`). A seat here is taken at once; one elsewhere is held under the
    // ticket for holdMs. With `orCreate` and no room waiting, a new room of this instance is
    // put down in the same transaction, so two searchers on two instances at once meet.
    // Nothing (no refusal) when no room waits and none was to be made.
    std::optional<Seat> TakeWaiting(const std::string& instance, bool anywhere, uint64_t ticket,
                                    int holdMs, bool orCreate, int64_t createdMs);
    // A seat in the room of that name, the same way.
    Seat TakeByName(const std::string& instance, const std::string& name, bool anywhere,
                    uint64_t ticket, int holdMs);
    // A redirected player arrived with its ticket: its seat in this instance's room.
    bool TakeHeld(const std::string& instance, const std::string& name, uint64_t ticket);
    // The room as it is now; a seat still held for an arriving player stays held unless the
    // number of members changed.
    void UpdateRoom(const std::string& instance, const std::string& name, size_t members,
                    bool open);
    void RemoveRoom(const std::string& instance, const std::string& name);
    // Rooms of this instance the directory holds that it no longer has (a write that failed),
    // older than olderThanMs (a room being made is in the directory before it is here).
    void DropMissingRooms(const std::string& instance, const std::vector<std::string>& names,
                          int64_t olderThanMs);
    // Open rooms with a free seat on the other live instances, oldest first.
    std::vector<ListedRoom> ListOthers(const std::string& instance, size_t limit);

private:
    explicit DirectoryStore(pg_conn* conn) : conn_(conn) {}
    bool Healthy();

    pg_conn* conn_ = nullptr;
};

}  // namespace zarvel::roomservice
