#pragma once
// The instance's place in the shared room directory: a thread of its own that tells the
// directory every heartbeat that the instance is alive (its public address and load), takes
// out the instances whose heartbeat stopped, and brings the other instances' open rooms into
// this instance's lobby. The instance leaves the directory when it stops.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "DirectoryStore.h"
#include "RoomDirectory.h"

namespace zarvel::roomservice {

class DirectoryHeartbeat {
public:
    struct Settings {
        std::string instance;  // this instance's id in the directory
        std::string address;   // where players of other instances are sent
        int beatMs = 2000;
        int expiryMs = 6000;
        int listMs = 500;  // how often the other instances' rooms are read
    };
    // Players and rooms of this instance now.
    using Load = std::function<std::pair<size_t, size_t>()>;

    DirectoryHeartbeat(std::unique_ptr<DirectoryStore> store, RoomDirectory& rooms,
                       Settings settings, Load load);
    // Leaves the directory.
    ~DirectoryHeartbeat();
    DirectoryHeartbeat(const DirectoryHeartbeat&) = delete;
    DirectoryHeartbeat& operator=(const DirectoryHeartbeat&) = delete;

    // The first heartbeat, on the calling thread (the instance is in the directory when it
    // returns true), then the thread.
    bool Start(std::string& error);
    // Stops the thread and takes the instance out of the directory at once.
    void Stop();

private:
    void Run();
    void Beat();
    void List();

    std::unique_ptr<DirectoryStore> store_;
    RoomDirectory& rooms_;
    Settings settings_;
    Load load_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zarvel::roomservice
