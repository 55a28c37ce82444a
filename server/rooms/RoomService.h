#pragma once
// zarvel-rooms: rooms of at most two players on ENet, relayed by one thread per core asked
// for (`threads`). Each listen address is a group of ENet hosts sharing its port
// (SO_REUSEPORT), dealt out to the relay threads; the kernel hands a player to one socket
// of the group by its address, so a player belongs to one thread for good. The rooms, the
// lobby and the quick match are one directory under a lock, so two joins racing for the
// last seat never both get it; a frame for the other member of a room, when that member
// is another thread's, is handed to that thread in its mailbox and sent by it.
//
// With a shared directory (`directory`), several instances share one quick match and one
// lobby in PostgreSQL: each relay thread has its own connection to it for the seats it
// hands out, and a heartbeat thread keeps the instance in it.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DirectoryHeartbeat.h"
#include "DirectoryStore.h"
#include "HandshakeGate.h"
#include "RelayMailbox.h"
#include "RelayThread.h"
#include "RoomDirectory.h"
#include "ServiceSettings.h"
#include "ServiceStats.h"
#include "StatsWriter.h"

namespace zarvel::roomservice {

class RoomService {
public:
    explicit RoomService(ServiceSettings settings);
    // Stops the relay threads, then closes every connection.
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // Binds every listen address and starts the relay threads beyond the first; false with
    // a message when an address cannot be bound.
    bool Start(std::string& error);
    // The bound addresses, with the ports actually chosen.
    const std::vector<std::string>& addresses() const { return addresses_; }
    // Runs the first relay thread's share on the calling thread: waits up to waitMs for
    // traffic, handles it and runs the timers (the stats file's among them).
    void RunOnce(int waitMs);
    // Every thread's counters as they last published them, added up.
    ServiceStats stats() const;
    void WriteStats();

private:
    ServiceSettings settings_;
    HandshakeGate gate_;
    std::unique_ptr<RoomDirectory> directory_;
    std::atomic<uint32_t> nextPeerId_{1};
    std::vector<std::unique_ptr<RelayMailbox>> mailboxes_;
    std::string instanceId_;
    std::vector<std::unique_ptr<DirectoryStore>> stores_;  // by relay thread, with a directory
    std::unique_ptr<DirectoryHeartbeat> heartbeat_;
    std::vector<std::unique_ptr<RelayThread>> relays_;
    std::vector<std::thread> threads_;  // relays 1..n-1; relay 0 runs in RunOnce
    std::atomic<bool> stopping_{false};
    std::vector<std::string> addresses_;
    std::chrono::steady_clock::time_point lastStats_{};
    std::string lastStatsJson_;
    std::unique_ptr<StatsWriter> statsWriter_;  // set when there is a stats file
};

}  // namespace zarvel::roomservice
