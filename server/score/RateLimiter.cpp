/*
 * Parses RATE:BURST text into a rule and meters requests per key with buckets refilled lazily: no
 * timer runs, and Allow credits the time since a key's last refill before it takes a token. The
 * key's hash picks a shard, whose mutex is held for the rest of the call, Prune included, so keys
 * in different shards don't block each other.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace zarvel::score {
namespace {

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads a prefix, so "5x" is refused by the end test; it also accepts "inf" and
    // "nan", hence isfinite.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<RateLimiter::Rule> RateLimiter::Rule::Parse(std::string_view text) {
    if (text == "0" || text == "off") return Rule{0, 1};
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto rate = ParseNumber(text.substr(0, colon));
    const auto burst = ParseNumber(text.substr(colon + 1));
    // A burst below 1 could never hold the whole token Allow takes.
    if (!rate || !burst || *burst < 1) return std::nullopt;
    return Rule{*rate, *burst};
}

RateLimiter::RateLimiter(Rule rule, size_t maxKeys)
    : rule_(rule), maxPerShard_(std::max<size_t>(1, maxKeys / kShards)) {}

bool RateLimiter::Allow(std::string_view key, Clock::time_point now) {
    if (!Enabled()) return true;
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    auto it = shard.buckets.find(std::string(key));
    if (it == shard.buckets.end()) {
        if (shard.buckets.size() >= maxPerShard_) Prune(shard, now);
        it = shard.buckets.emplace(std::string(key), Bucket{rule_.burst, now}).first;
    }
    Bucket& b = it->second;
    // With "0.5:10", an empty bucket holds 2 tokens after 4 seconds. A thread that waited for the
    // lock can bring a now older than b.last; a negative elapsed must neither drain the bucket nor
    // move last back.
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    if (elapsed > 0) {
        b.tokens = std::min(rule_.burst, b.tokens + elapsed * rule_.perSecond);
        b.last = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

void RateLimiter::Prune(Shard& shard, Clock::time_point now) {
    // Allow returns early when perSecond is 0, so this never divides by zero.
    const double refill = rule_.burst / rule_.perSecond;
    std::erase_if(shard.buckets, [&](const auto& entry) {
        const Bucket& b = entry.second;
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        return b.tokens + elapsed * rule_.perSecond >= rule_.burst || elapsed >= refill;
    });
    // Still full of busy keys (many addresses at once): start over rather than grow.
    if (shard.buckets.size() >= maxPerShard_) shard.buckets.clear();
}

}  // namespace zarvel::score
