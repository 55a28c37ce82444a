#pragma once
#include <cstdlib>

namespace zarvel::bench {

// `make test` runs every benchmark once in a smoke mode (ZARVEL_BENCH_SMOKE set): each path
// is taken a few times to prove it still works, without the repetitions a figure needs.
inline bool Smoke() {
    const char* v = std::getenv("ZARVEL_BENCH_SMOKE");
    return v && *v && *v != '0';
}
inline double MinTime(double seconds) {
    return Smoke() ? 0.01 : seconds;
}
inline long Iterations(long n) {
    return Smoke() ? (n < 3 ? n : 3) : n;
}

}  // namespace zarvel::bench
