/*
 * Measures what one synthetic UI page costs in three situations: rebuilding the draw list of an
 * unchanged page, running a full engine frame, and building the list for a page just created. The
 * benchmarks share the engine's global state and the static screen size, so each shuts the engine
 * down before its setup and again at the end. BuildPage fills the scene, which the draw system and
 * the engine then find without being handed it.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextStats.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawSystem.h"

using namespace zarvel::platform;

namespace {

// A busy page: 80 images (panels, icons, bars, a ring) and 60 texts in a few scripts.
void BuildPage() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    const char* samples[] = {"SHOP",
                             "Tap to play",
                             "<color=green>1250</color> coins",
                             "稍等片刻...",
                             "انتظر لحظة",
                             "Подождите минутку...",
                             "Chờ giây lát...",
                             "잠시 기다립니다"};
    // Paired with samples by index: text i takes entry i % 8 of both, so the two arrays must keep
    // the same length.
    const int langs[] = {0, 0, 0, 9, 6, 1, 10, 8};
    for (int i = 0; i < 80; ++i) {
        GameObject* go = GameObject::Create("Image" + std::to_string(i), &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // A grid of 8 columns and 10 rows: i / 8 is integer division, so image 79 gets column 7,
        // row 9 and the offset (185, 280).
        rt->Place(Vec2(0.5f), Vec2(float(i % 8) * 55 - 200, float(i / 8) * 70 - 350), Vec2(50, 50));
        auto* img = go->AddComponent<Image>();
        img->color = Color::FromHex(0x203040 + unsigned(i) * 0x010203);
        // Eight images match: 3, 23, 43 and 63 become radial, 13, 33, 53 and 73 horizontal.
        if (i % 10 == 3) {
            img->type = Image::Type::Filled;
            img->fillMethod =
                i % 20 == 3 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
            img->SetFillAmount(0.6f);
        }
        if (i % 4 == 0) go->AddComponent<Button>();
    }
    for (int i = 0; i < 60; ++i) {
        GameObject* go = GameObject::Create("Text" + std::to_string(i), &canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->Place(Vec2(0.5f), Vec2(float(i % 3) * 150 - 150, float(i / 3) * 38 - 380),
                  Vec2(145, 36));
        auto* t = go->AddComponent<Text>();
        t->text = samples[i % 8];
        t->font = FontLibrary::ForLanguage(langs[i % 8]).headings;
        t->fontSize = 20;
        t->alignH = TextAlignH::Center;
    }
}

void BM_PageDrawListCached(benchmark::State& state) {
    Engine::Shutdown();
    Screen::width = 1080;
    Screen::height = 1920;
    BuildPage();
    UiDrawSystem::Build();  // lays out and rasterises glyphs once
    // Read after the first build, so relayouts counts only layouts done by later builds, as a
    // total over the iterations and not an average.
    uint64_t layouts = TextStats::layoutCount();
    for (auto _ : state) {
        const DrawList& dl = UiDrawSystem::Build();
        benchmark::DoNotOptimize(dl.vertices.data());
    }
    const DrawList& dl = UiDrawSystem::Build();
    state.counters["vertices"] = double(dl.vertices.size());
    state.counters["batches"] = double(dl.batches.size());
    state.counters["relayouts"] = double(TextStats::layoutCount() - layouts);
    Engine::Shutdown();
}
BENCHMARK(BM_PageDrawListCached)->Unit(benchmark::kMicrosecond);

// A whole engine frame of the page: input routing, button looks, then the draw list.
void BM_PageEngineFrame(benchmark::State& state) {
    Engine::Shutdown();
    Screen::width = 1080;
    Screen::height = 1920;
    BuildPage();
    // An untimed first frame keeps one-time work out of the loop.
    Engine::Get().Frame(1.0 / 60);
    for (auto _ : state) Engine::Get().Frame(1.0 / 60);
    Engine::Shutdown();
}
BENCHMARK(BM_PageEngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PageFirstLayout(benchmark::State& state) {
    Engine::Shutdown();
    Screen::width = 1080;
    Screen::height = 1920;
    for (auto _ : state) {
        // Teardown and page creation stay out of the measured time, yet run in each iteration so
        // that the timed build meets a new page.
        state.PauseTiming();
        Engine::Shutdown();
        BuildPage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(UiDrawSystem::Build().vertices.data());
    }
    Engine::Shutdown();
}
BENCHMARK(BM_PageFirstLayout)->Unit(benchmark::kMillisecond);

}  // namespace
