#include "BoardCache.h"

namespace zarvel::score {

std::string BoardCache::Get(const std::string& key, const std::function<std::string()>& make) {
    if (maxAge_.count() <= 0) return make();
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
        const auto it = entries_.find(key);
        if (it != entries_.end() && it->second.generation == generation &&
            Clock::now() - it->second.built < maxAge_)
            return it->second.text;
    }
    // Built outside the lock; a commit meanwhile leaves it filed under the older
    // generation, so the next reader builds it again.
    std::string text = make();
    std::lock_guard lock(mutex_);
    entries_[key] = {text, generation, Clock::now()};
    return text;
}

void BoardCache::Invalidate() {
    std::lock_guard lock(mutex_);
    ++generation_;
}

}  // namespace zarvel::score
