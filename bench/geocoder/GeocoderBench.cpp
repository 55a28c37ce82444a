// The score service's reverse geocoder: answers per second over the gazetteer's towns
// (mostly inland, some by coasts and borders) and over positions spread evenly on the
// globe (mostly at sea, where the coast search does the work), on one thread and on
// several; the load of the border data at start-up, with the memory it keeps; and the
// real zarvel-score program answering the game's query over loopback keep-alive
// connections (every loop is bounded by the benchmark's time).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

#include "Gazetteer.h"
#include "Geocoder.h"
#include "ServiceProcess.h"
#include "bench/BenchMode.h"

using zarvel::score::Geocoder;
using zarvel::score::test::Gazetteer;
using zarvel::score::test::ServiceProcess;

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
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(zarvel::bench::Iterations(3));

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

// The program on its own database in a scratch folder, removed with it at exit.
struct Service {
    std::string dir = (std::filesystem::temp_directory_path() /
                       ("zarvel-geocode-bench-" + std::to_string(getpid())))
                          .string();
    ServiceProcess process;
    bool started = false;
    Service() {
        std::filesystem::create_directories(dir);
        started = process.Start(dir, {"--db", "sqlite:" + dir + "/score.sqlite3", "--seal-key",
                                      dir + "/seal.key", "--borders", ZARVEL_SCORE_BORDERS_DIR,
                                      "--rate-user", "off", "--rate-address", "off"});
    }
    ~Service() {
        process.Stop();
        std::filesystem::remove_all(dir);
    }
};

void BM_ServiceAnswers(benchmark::State& state) {
    static Service service;
    if (!service.started) return state.SkipWithError("zarvel-score did not start");
    const auto& towns = Towns();
    httplib::Client client("127.0.0.1", service.process.Port());
    client.set_keep_alive(true);
    size_t i = size_t(state.thread_index()) * 7919, failed = 0;
    for (auto _ : state) {
        const Position& p = towns[i++ % towns.size()];
        const std::string path = "/maps/api/geocode/xml?latlng=" + std::to_string(float(p.lat)) +
                                 "," + std::to_string(float(p.lon)) + "&sensor=true";
        const auto reply = client.Get(path);
        failed += !reply || reply->status != 200 ||
                  reply->body.find("<status>OK</status>") == std::string::npos;
    }
    state.counters["not_ok"] = benchmark::Counter(double(failed), benchmark::Counter::kAvgThreads);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ServiceAnswers)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
