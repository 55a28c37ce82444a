#pragma once
// Writes the stats file on a thread of its own: a file system busy with someone else's
// writes can hold a create or a rename for tens of milliseconds, and the relay thread must
// not wait for it while frames queue behind.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zarvel::roomservice {

class StatsWriter {
public:
    explicit StatsWriter(std::string path);
    // Writes what is still pending, then stops the thread.
    ~StatsWriter();
    StatsWriter(const StatsWriter&) = delete;
    StatsWriter& operator=(const StatsWriter&) = delete;

    // Hands over the latest text; an older one not yet written is replaced.
    void Post(std::string text);

    // Writes through a temporary file and a rename, so a reader never sees half a file.
    static bool WriteFile(const std::string& path, const std::string& text);

private:
    void Run();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool hasPending_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zarvel::roomservice
