#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zarvel::score {

// Board replies as last built. Every commit of posts makes them old (the committer calls
// Invalidate before it answers, so a player who was told "Done" never reads a board from
// before the post). A reply also ages out after maxAge, which bounds how long one
// instance shows a board that other instances sharing the database have changed.
class BoardCache {
public:
    using Clock = std::chrono::steady_clock;

    // maxAge 0 turns the cache off.
    explicit BoardCache(std::chrono::milliseconds maxAge) : maxAge_(maxAge) {}

    // The reply for key, built by make when there is no fresh one.
    std::string Get(const std::string& key, const std::function<std::string()>& make);
    void Invalidate();

private:
    struct Entry {
        std::string text;
        uint64_t generation;
        Clock::time_point built;
    };

    std::chrono::milliseconds maxAge_;
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zarvel::score
