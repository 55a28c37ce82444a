// The score service's reverse geocoder: answers per second over the gazetteer's towns
// (mostly inland, some by coasts and borders) and over positions spread evenly on the
// globe (mostly at sea, where the coast search does the work), on one thread and on
// several; and the load of the border data at start-up, with the memory it keeps.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

#include "Gazetteer.h"
#include "Geocoder.h"

using zarvel::score::Geocoder;
using zarvel::score::test::Gazetteer;

namespace {

struct Position {
    double lat, lon;
};

// Kilobytes of /proc/self/status's line that starts with key ("VmRSS:", "VmHWM:").
double StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size()));
    return 0;
}

std::unique_ptr<Geocoder> LoadBorders() {
    return Geocoder::Load(ZARVEL_SCORE_BORDERS_DIR, ZARVEL_SCORE_CONTENT_DIR "/border-names.txt");
}

const Geocoder& Borders() {
    static const std::unique_ptr<Geocoder> geo = LoadBorders();
    return *geo;
}

const std::vector<Position>& Towns() {
    static const std::vector<Position> towns = [] {
        std::vector<Position> out;
        for (const auto& t : Gazetteer::Load(ZARVEL_SCORE_BORDERS_DIR))
            out.push_back({t.lat, t.lon});
        std::shuffle(out.begin(), out.end(), std::mt19937(7));
        return out;
    }();
    return towns;
}

const std::vector<Position>& Anywhere() {
    static const std::vector<Position> points = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<Position> out(1 << 16);
        for (Position& p : out)
            p = {std::asin(2 * unit(random) - 1) * 180 / std::numbers::pi,
                 360 * unit(random) - 180};
        return out;
    }();
    return points;
}

// First, in a fresh process: the start-up load and what it leaves resident.
void BM_Load(benchmark::State& state) {
    const double before = StatusKb("VmRSS:");
    double kept = 0;
    for (auto _ : state) {
        auto geo = LoadBorders();
        malloc_trim(0);  // the parsed documents are gone; count only what the borders keep
        kept = std::max(kept, StatusKb("VmRSS:") - before);
        benchmark::DoNotOptimize(geo->Countries());
    }
    state.counters["resident_MB_after_load"] = kept / 1024;
    state.counters["peak_MB"] = StatusKb("VmHWM:") / 1024;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

void Answer(benchmark::State& state, const std::vector<Position>& positions) {
    const Geocoder& geo = Borders();
    size_t i = size_t(state.thread_index()) * 7919, answered = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ % positions.size()];
        answered += geo.Find(p.lat, p.lon) != nullptr;
    }
    benchmark::DoNotOptimize(answered);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_FindTowns(benchmark::State& state) {
    Answer(state, Towns());
}
BENCHMARK(BM_FindTowns)->ThreadRange(1, 4)->UseRealTime();

void BM_FindAnywhere(benchmark::State& state) {
    Answer(state, Anywhere());
}
BENCHMARK(BM_FindAnywhere)->ThreadRange(1, 4)->UseRealTime();

}  // namespace
