#include "platform/core/Random.h"

#include <unistd.h>

#include <chrono>

namespace zarvel::platform {
namespace {
// xoshiro256** state, seeded through splitmix64: small, fast and the same on every machine.
uint64_t s[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 1};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::InitState(uint64_t seed) {
    for (auto& v : s) v = SplitMix(seed);
}

uint64_t Random::SeedFromClockAndDevice(std::string_view deviceId) {
    // FNV-1a over the identifier, then every part through the mixer so that launches a
    // nanosecond apart or devices one letter apart start far from each other.
    uint64_t device = 0xcbf29ce484222325ull;
    for (unsigned char c : deviceId) device = (device ^ c) * 0x100000001b3ull;
    const auto wall = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    const auto mono = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    uint64_t x = wall;
    uint64_t seed = SplitMix(x);
    for (uint64_t part : {device, mono, uint64_t(::getpid())}) {
        x ^= part;
        seed ^= SplitMix(x);
    }
    return seed;
}

uint64_t Random::Next() {
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    return int(int64_t(a) + int64_t(Next() % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so 0 and 1 are both reachable.
    return float(Next() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) {
    return a + (b - a) * value();
}

}  // namespace zarvel::platform
