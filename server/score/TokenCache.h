#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zarvel::score {

// Who holds a friends-service token, as last read from the database, for a short while:
// the busiest calls check the caller's token every time, and most callers call again
// within a second. Kept by the token's hash, never the token. A token revoked on this
// instance is forgotten here at once; one revoked on another instance sharing the
// database is refused here once the entry has aged out (maxAge). The entries are split
// over shards with a lock each, so readers on many event loops seldom meet.
class TokenCache {
public:
    using Clock = std::chrono::steady_clock;
    struct Holder {
        std::string account;
        std::string name;
        int64_t expires = 0;  // the token's own expiry, seconds since the epoch
    };

    // maxAge 0 keeps nothing. At most `capacity` entries: a full shard starts over.
    explicit TokenCache(std::chrono::milliseconds maxAge, size_t capacity = 200'000);

    std::optional<Holder> Find(const std::string& hash, Clock::time_point now = Clock::now());
    void Keep(const std::string& hash, Holder holder, Clock::time_point now = Clock::now());
    void Forget(const std::string& hash);

private:
    struct Entry {
        Holder holder;
        Clock::time_point read;
        // Revoked here: a read of the database that began before the revocation must
        // not put the holder back while the entry is fresh.
        bool revoked = false;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
    };
    static constexpr size_t kShards = 32;
    Shard& Of(const std::string& hash);

    std::chrono::milliseconds maxAge_;
    size_t perShard_;
    std::array<Shard, kShards> shards_;
};

}  // namespace zarvel::score
