// The whole game, headless, during a run: every behaviour, the streaming, the runner, the
// chaser, the camera, the interface and physics. Measured as the difference between a
// launch that runs for a while after "Tap to play" and the same launch stopped at the tap,
// divided by the frames in between.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchMode.h"
#include "scenes/GameRuntime.h"

namespace {

namespace fs = std::filesystem;

// Wall seconds of a headless game of that many game seconds; negative when it failed.
double RunFor(double seconds, const fs::path& dir, const fs::path& input) {
    zarvel::GameRuntime::Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.configFile = (dir / "none.toml").string();
    o.inputFile = input.string();
    o.seconds = seconds;
    auto start = std::chrono::steady_clock::now();
    if (zarvel::GameRuntime::Run(o) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FrameDuringRun(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "zarvel-bench-game";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path input = dir / "input.txt";
    std::ofstream(dir / "none.toml").flush();  // no player settings
    std::ofstream(input) << "4.0 click /Canvas/ContainUIMenu/ButtonTapToPlay\n"
                            "7.0 swipe left\n8.0 swipe up\n9.0 swipe right\n10.0 swipe down\n"
                            "11.0 swipe right\n12.0 swipe up\n13.0 swipe left\n";
    zarvel::GameRuntime::DeclareSettings();
    const double playSeconds = 10;
    const double frames = playSeconds * 60;
    if (RunFor(1, dir, input) < 0) {  // content and fonts load once per process
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        double base = RunFor(7, dir, input);
        double full = RunFor(7 + playSeconds, dir, input);
        if (base < 0 || full < 0) {
            state.SkipWithError("the game failed");
            break;
        }
        state.SetIterationTime(std::max(0.0, full - base) / frames);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FrameDuringRun)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(zarvel::bench::Iterations(5));

}  // namespace
