// The busiest frame of a run: a jetpack flight over an air coin lane with the magnet
// pulling, the multiplier and the sneakers' timers running and the trains of the street
// driving, in the real game scene. Headless: game code and physics only (goal 0.3 ms).
// Drawn: the same at 540 x 960 on the GL renderer, offscreen (Mesa's llvmpipe without a
// GPU); pin it to two cores with taskset -c 0,1 for the phone-sized figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "GameBoot.h"
#include "bench/BenchMode.h"
#include "platform/app/SdlBackend.h"
#include "platform/app/Settings.h"
#include "platform/assets/GltfModel.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/ModelMeshes.h"
#include "platform/render/Renderer.h"
#include "run/HeroController.h"
#include "run/HighItemsController.h"
#include "run/ItemInformation.h"
#include "run/PageMainGame.h"
#include "scenes/GameBindings.h"
#include "scenes/GameRuntime.h"
#include "scenes/GameScenes.h"
#include "state/Modules.h"
#include "state/SaveLoadData.h"

namespace zarvel {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// Keeps the flight and its timers going for as long as the benchmark runs.
void KeepFlying(long frame) {
    if (frame % 120 != 0) return;
    if (HeroController* hero = bench::Runner(); hero && Modules::statusGame == StatusGame::play)
        for (TypeItems t : {TypeItems::jetpack, TypeItems::magnet, TypeItems::xpoint})
            hero->RunFunctionItem(t, hero->transform().position().x, false);
}

void Finish(benchmark::State& state) {
    state.counters["flying"] = Modules::useRocket ? 1 : 0;
    state.counters["guide"] = Modules::gameGuide == "YES";
    state.counters["coins"] = Modules::coinPlayer;
    state.counters["objects"] = double(Engine::Get().objectCount());
    if (auto* high = HighItemsController::Current()) {
        int air = 0;
        for (auto* go : high->listCoins) air += go->activeInHierarchy();
        state.counters["airCoinsShown"] = air;
        state.counters["highLive"] = high->isActiveAndEnabled();
    }
    Engine::Shutdown();
    PlayerPrefs::Close();
}

void BM_BusiestFrameHeadless(benchmark::State& state) {
    std::string err;
    const fs::path dir = fs::temp_directory_path() / "zarvel-bench-busiest";
    if (!bench::Boot(dir, false, err) || !bench::StartFlight(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    long frame = 0;
    for (auto _ : state) {
        KeepFlying(frame++);
        Engine::Get().Frame(1.0 / 60);
    }
    Finish(state);
}
BENCHMARK(BM_BusiestFrameHeadless)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(zarvel::bench::Iterations(1200));

void BM_BusiestFrameDrawn(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Screen::width = 540;
    Screen::height = 960;
    SdlBackend::Options o;
    o.hidden = true;
    o.pace = false;
    SdlBackend backend(o);
    if (auto e = backend.Init(); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    Engine::Shutdown();
    std::string err;
    const fs::path dir = fs::temp_directory_path() / "zarvel-bench-busiest-drawn";
    if (!bench::Boot(dir, true, err) || !bench::StartFlight(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* renderer = Renderer::Current();
    long frame = 0;
    for (auto _ : state) {
        KeepFlying(frame++);
        Engine::Get().Frame(1.0 / 60);
        backend.Present();
        renderer->Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = renderer->stats().drawCalls;
    state.SetLabel(backend.glDescription());
    Finish(state);
}
BENCHMARK(BM_BusiestFrameDrawn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(zarvel::bench::Iterations(300));

}  // namespace
}  // namespace zarvel
