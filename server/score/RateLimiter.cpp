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
    auto found = shard.buckets.find(key);
    if (found == shard.buckets.end()) {
        if (shard.buckets.size() >= maxPerShard_ && !MakeRoom(shard, now)) return false;
        shard.order.push_front(Bucket{std::string(key), rule_.burst, now});
        found = shard.buckets.emplace(shard.order.front().key, shard.order.begin()).first;
    } else if (found->second != shard.order.begin()) {
        shard.order.splice(shard.order.begin(), shard.order, found->second);
    }
    Bucket& b = *found->second;
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    if (elapsed > 0) {
        b.tokens = std::min(rule_.burst, b.tokens + elapsed * rule_.perSecond);
        b.last = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

double RateLimiter::TokensAt(const Bucket& b, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    return std::min(rule_.burst, b.tokens + std::max(0.0, elapsed) * rule_.perSecond);
}

bool RateLimiter::MakeRoom(Shard& shard, Clock::time_point now) {
    auto victim = shard.order.end();
    double most = 1;  // an empty bucket stays
    size_t looked = 0;
    for (auto it = shard.order.end(); it != shard.order.begin() && looked < kEvictScan; ++looked) {
        --it;
        const double tokens = TokensAt(*it, now);
        if (tokens >= rule_.burst) {
            victim = it;
            break;
        }
        if (tokens >= most) {
            most = tokens;
            victim = it;
        }
    }
    if (victim == shard.order.end()) return false;
    shard.buckets.erase(victim->key);
    shard.order.erase(victim);
    return true;
}

}  // namespace zarvel::score
