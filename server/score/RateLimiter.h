#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvel::score {

// Token buckets by key (an idUser or an address): each key may spend `burst` requests at
// once and earns `perSecond` back. Memory stays bounded: when a shard holds too many
// keys, the ones whose bucket has filled up again are forgotten (a forgotten key starts
// with a full bucket, which is where it stood anyway).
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
        double tokens;
        Clock::time_point last;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr size_t kShards = 16;

    void Prune(Shard& shard, Clock::time_point now);

    Rule rule_;
    size_t maxPerShard_;
    std::array<Shard, kShards> shards_;
};

}  // namespace zarvel::score
