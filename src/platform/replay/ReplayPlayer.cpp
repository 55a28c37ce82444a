#include "platform/replay/ReplayPlayer.h"

#include "platform/input/InputTap.h"

namespace zarvel::platform {

void ReplayPlayer::ApplyEvents() {
    const auto& events = replay_.events;
    while (nextEvent_ < events.size() && events[nextEvent_].frame <= frame_)
        InputTap::Apply(events[nextEvent_++].input);
}

bool ReplayPlayer::NextTicks(uint32_t& ticks) {
    if (finished()) return false;
    ticks = replay_.frameTicks[frame_++];
    return true;
}

}  // namespace zarvel::platform
