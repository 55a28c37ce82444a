#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvel::score {

// Token buckets by key (an idUser or an address): each key may spend `burst` requests at
// once and earns `perSecond` back. Memory stays bounded: when a shard holds too many
// keys, a new key takes the place of the least recently used key whose bucket has filled
// up again (a forgotten key starts with a full bucket, which is where it stood anyway);
// failing that, of the fullest among the least recently used. A key with an empty
// bucket, one that is being refused, is never forgotten: when the least recently used
// keys of a shard are all empty, a new key is refused until one of them has earned a
// token back.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    struct Rule {
        double perSecond = 0;  // 0 or less: no limit
        double burst = 1;
        // "RATE:BURST", for example "0.5:10"; "0" or "off" means no limit.
        static std::optional<Rule> Parse(std::string_view text);
    };

    explicit RateLimiter(Rule rule, size_t maxKeys = 200'000);

    bool Enabled() const { return rule_.perSecond > 0; }
    // Takes one token for key; false when its bucket is empty.
    bool Allow(std::string_view key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        std::string key;
        double tokens;
        Clock::time_point last;
    };
    // Buckets from the most to the least recently used, and an index by key.
    struct Shard {
        std::mutex mutex;
        std::list<Bucket> order;
        std::unordered_map<std::string_view, std::list<Bucket>::iterator> buckets;
    };
    static constexpr size_t kShards = 16;

    // How many of a full shard's least recently used keys a new key looks at.
    static constexpr size_t kEvictScan = 64;

    // The tokens of the bucket at now.
    double TokensAt(const Bucket& b, Clock::time_point now) const;
    // Forgets one key of a full shard to make room; false when none may go.
    bool MakeRoom(Shard& shard, Clock::time_point now);

    Rule rule_;
    size_t maxPerShard_;
    std::array<Shard, kShards> shards_;
};

}  // namespace zarvel::score
