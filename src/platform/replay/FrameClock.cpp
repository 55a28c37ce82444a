#include "platform/replay/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace zarvel::platform {

uint32_t FrameClock::Ticks(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // No frame is longer than a second; the backends already cap a stall well below.
    if (seconds > 1) seconds = 1;
    const double exact = seconds * double(rate_) + carry_;
    const double whole = std::max(0.0, std::round(exact));
    carry_ = exact - whole;
    return uint32_t(whole);
}

}  // namespace zarvel::platform
