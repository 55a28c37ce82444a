#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvel::score {

// Idle read connections of a backend, opened on demand and handed back after each use, so
// every server thread reads on a connection of its own.
template <class Connection>
class ConnectionPool {
public:
    explicit ConnectionPool(std::function<std::unique_ptr<Connection>()> open)
        : open_(std::move(open)) {}

    // Runs use(connection); a connection whose use threw is dropped, not reused.
    template <class Use>
    auto With(Use&& use) {
        std::unique_ptr<Connection> c;
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                c = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (!c) c = open_();
        auto result = use(*c);
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        return result;
    }

private:
    std::function<std::unique_ptr<Connection>()> open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace zarvel::score
