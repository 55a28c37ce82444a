// Start-up to the first frame of the loading scene, in process: settings, data directory,
// store, engine systems, the loading scene built and one frame run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scenes/GameRuntime.h"

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "zarvel-bench-startup";
    std::filesystem::remove_all(dir);
    zarvel::GameRuntime::DeclareSettings();
    zarvel::GameRuntime::Options o;
    o.headless = true;
    o.dataDir = dir.string();
    // An empty settings file of its own: the player's own settings must not change the figure.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "none.toml").flush();
    o.configFile = (dir / "none.toml").string();
    o.frames = 1;
    for (auto _ : state) {
        int rc = zarvel::GameRuntime::Run(o);
        if (rc != 0) state.SkipWithError("start-up failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
