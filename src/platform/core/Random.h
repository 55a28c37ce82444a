#pragma once
#include <cstdint>
#include <string_view>

namespace zarvel::platform {

// The game's one seeded random source. Integer draws from a to b never return b; float
// draws between a and b may return either end.
class Random {
public:
    static void InitState(uint64_t seed);
    // A seed no two installations or launches share: the wall clock to the nanosecond,
    // the process and the device's identifier, mixed.
    static uint64_t SeedFromClockAndDevice(std::string_view deviceId);
    static int Range(int a, int b);
    static float Range(float a, float b);
    static float value();  // 0..1, both ends included

private:
    static uint64_t Next();
};

}  // namespace zarvel::platform
