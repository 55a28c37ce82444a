#include "run/TrackRandom.h"

#include "platform/core/Random.h"

namespace zarvel {

namespace {

bool racing = false;
uint64_t raceSeed = 0;
// The object whose draws are being made, and how many it has made.
bool scoped = false;
uint64_t scopeKey = 0;
uint32_t scopeCount = 0;

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t Combine(uint64_t key, int64_t part) {
    return Mix(key ^ Mix(uint64_t(part)));
}

}  // namespace

void TrackRandom::BeginRace(uint32_t seed) {
    racing = true;
    raceSeed = Mix(seed);
}

void TrackRandom::EndRace() {
    racing = false;
}

bool TrackRandom::Racing() {
    return racing;
}

uint64_t TrackRandom::PlaceKey(int scene, int lap, int position) {
    return Combine(Combine(Combine(raceSeed, scene), lap), position);
}

TrackRandom::Scope::Scope(uint64_t place, int object)
    : savedKey_(scopeKey), savedCount_(scopeCount), savedActive_(scoped) {
    scoped = true;
    scopeKey = Combine(place, object);
    scopeCount = 0;
}

TrackRandom::Scope::~Scope() {
    scoped = savedActive_;
    scopeKey = savedKey_;
    scopeCount = savedCount_;
}

int TrackRandom::Range(int a, int b) {
    if (!racing || !scoped) return platform::Random::Range(a, b);
    if (b <= a) return a;
    const uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    return int(int64_t(a) + int64_t(Combine(scopeKey, scopeCount++) % span));
}

}  // namespace zarvel
