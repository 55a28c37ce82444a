/*
 * Refills on demand from the time since the last call: at rate 60, half a second adds 30 tokens,
 * capped at burst_.
 */
#include "TokenBucket.h"

#include <algorithm>

namespace zarvel::roomservice {

bool TokenBucket::Take(double cost, Clock::time_point now) {
    if (now > last_) {
        double seconds = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min(burst_, tokens_ + seconds * rate_);
        last_ = now;
    }
    if (tokens_ < cost) return false;
    tokens_ -= cost;
    return true;
}

}  // namespace zarvel::roomservice
