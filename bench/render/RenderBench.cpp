// Frames per second of the city view at 540 x 960 on the GL renderer (offscreen).
// Pinned to two cores: taskset -c 0,1 build/bench_render
// Saves the view as a PNG when ZARVEL_CITY_SHOT names a file; W and H change the size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "CityView.h"
#include "bench/BenchMode.h"
#include "platform/app/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

using namespace zarvel::platform;

static void BM_CityView(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Screen::width = std::getenv("W") ? std::atoi(std::getenv("W")) : 540;
    Screen::height = std::getenv("H") ? std::atoi(std::getenv("H")) : 960;
    SdlBackend::Options o;
    o.hidden = true;
    o.pace = false;
    SdlBackend backend(o);
    if (auto err = backend.Init(); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    Engine::Shutdown();
    if (auto err = Renderer::Install(true); !err.empty()) {
        state.SkipWithError(err.c_str());
        return;
    }
    GameObject* root = bench::CityView::Build();
    auto* renderer = Renderer::Current();
    for (int i = 0; i < 5; ++i) Engine::Get().Frame(1.0 / 60);
    if (const char* shot = std::getenv("ZARVEL_CITY_SHOT")) {
        std::string err;
        if (!SaveScreenshot(shot, &err)) std::cerr << "screenshot: " << err << "\n";
    }
    for (auto _ : state) {
        bench::CityView::Advance(root, 0.2f);
        Engine::Get().Frame(1.0 / 60);
        backend.Present();
        renderer->Finish();
    }
    const auto& s = renderer->stats();
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["objects"] = double(MeshRenderer::All().size());
    state.counters["drawn"] = s.instances;
    state.counters["culled"] = s.culled;
    state.SetLabel(backend.glDescription());
    Engine::Shutdown();
}
BENCHMARK(BM_CityView)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(zarvel::bench::MinTime(2.0));
