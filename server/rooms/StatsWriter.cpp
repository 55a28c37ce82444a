/*
 * Passes text from the posting thread to a writer thread through a single slot, so the file
 * follows the newest text and older ones may be skipped. Slot and flags change only under mutex_,
 * which is released during the file work so that Post never waits for the disk.
 */
#include "StatsWriter.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace zarvel::roomservice {

StatsWriter::StatsWriter(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { Run(); });
}

StatsWriter::~StatsWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StatsWriter::Post(std::string text) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(text);
        hasPending_ = true;
    }
    wake_.notify_one();
}

void StatsWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return hasPending_ || stopping_; });
        // Tests the slot rather than stopping_, so text posted just before destruction still gets
        // written.
        if (!hasPending_) return;
        std::string text = std::move(pending_);
        hasPending_ = false;
        lock.unlock();
        bool written = WriteFile(path_, text);
        lock.lock();
        if (!written && !hasPending_) {
            // Kept for another try, unless newer counters came meanwhile.
            pending_ = std::move(text);
            hasPending_ = true;
            // The last try has failed; looping on would keep the destructor stuck in join.
            if (stopping_) return;
            // A Post during this pause replaces the text but does not shorten the wait.
            wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
        }
    }
}

bool StatsWriter::WriteFile(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << text << '\n';
        // Flushing brings out buffered write errors before the rename can replace the good file.
        if (!out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace zarvel::roomservice
