#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zarvel::score {

// Read connections of a backend, opened on demand up to a limit and handed back after
// each use; a reader that finds all of them busy waits for one. The limit keeps a busy
// instance from opening one database connection per server thread.
template <class Connection>
class ConnectionPool {
public:
    ConnectionPool(std::function<std::unique_ptr<Connection>()> open, size_t limit)
        : open_(std::move(open)), limit_(limit) {}

    // Runs use(connection); a connection whose use threw is closed, not reused.
    template <class Use>
    auto With(Use&& use) {
        std::unique_ptr<Connection> c;
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [this] { return !idle_.empty() || openCount_ < limit_; });
            if (!idle_.empty()) {
                c = std::move(idle_.back());
                idle_.pop_back();
            } else {
                ++openCount_;
            }
        }
        try {
            if (!c) c = open_();
            auto result = use(*c);
            Give(std::move(c));
            return result;
        } catch (...) {
            Give(nullptr);
            throw;
        }
    }

private:
    void Give(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex_);
            if (c)
                idle_.push_back(std::move(c));
            else
                --openCount_;
        }
        freed_.notify_one();
    }

    std::function<std::unique_ptr<Connection>()> open_;
    const size_t limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    size_t openCount_ = 0;
};

}  // namespace zarvel::score
