#pragma once
// A token bucket: refills at a rate up to a burst; a peer that empties it is flooding.
#include <chrono>

namespace zarvel::roomservice {

class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    TokenBucket() = default;
    TokenBucket(double ratePerSecond, double burst, Clock::time_point now)
        : rate_(ratePerSecond), burst_(burst), tokens_(burst), last_(now) {}

    // Takes cost tokens; false (and nothing taken) when there are not enough.
    bool Take(double cost, Clock::time_point now);
    double tokens() const { return tokens_; }

private:
    double rate_ = 0;
    double burst_ = 0;
    double tokens_ = 0;
    Clock::time_point last_{};
};

}  // namespace zarvel::roomservice
