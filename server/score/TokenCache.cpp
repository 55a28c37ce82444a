#include "TokenCache.h"

#include <algorithm>
#include <functional>

namespace zarvel::score {

TokenCache::TokenCache(std::chrono::milliseconds maxAge, size_t capacity)
    : maxAge_(maxAge), perShard_(std::max<size_t>(1, capacity / kShards)) {}

TokenCache::Shard& TokenCache::Of(const std::string& hash) {
    return shards_[std::hash<std::string>()(hash) % kShards];
}

std::optional<TokenCache::Holder> TokenCache::Find(const std::string& hash, Clock::time_point now) {
    if (maxAge_.count() <= 0) return std::nullopt;
    Shard& shard = Of(hash);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(hash);
    if (it == shard.entries.end()) return std::nullopt;
    if (now - it->second.read >= maxAge_) {
        shard.entries.erase(it);
        return std::nullopt;
    }
    if (it->second.revoked) return std::nullopt;
    return it->second.holder;
}

void TokenCache::Keep(const std::string& hash, Holder holder, Clock::time_point now) {
    if (maxAge_.count() <= 0) return;
    Shard& shard = Of(hash);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(hash);
    if (it != shard.entries.end() && it->second.revoked && now - it->second.read < maxAge_) return;
    if (it == shard.entries.end() && shard.entries.size() >= perShard_) shard.entries.clear();
    shard.entries.insert_or_assign(hash, Entry{std::move(holder), now, false});
}

void TokenCache::Forget(const std::string& hash) {
    if (maxAge_.count() <= 0) return;
    Shard& shard = Of(hash);
    std::lock_guard lock(shard.mutex);
    if (shard.entries.size() >= perShard_ && !shard.entries.count(hash)) shard.entries.clear();
    shard.entries.insert_or_assign(hash, Entry{{}, Clock::now(), true});
}

}  // namespace zarvel::score
