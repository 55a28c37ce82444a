// What recording costs the main thread at 540 x 960 on the GL renderer (offscreen, Mesa's
// software renderer unless a display is given), with the city view on screen.
//   BM_RecorderStep: the recorder's own part of a frame, timed alone after the GPU has
//     finished drawing: collecting finished reads (map, copy into the encoder's queue,
//     unmap) and issuing the next read. Averaged over every frame of a 60 Hz game, half
//     of which issue a read (30 frames a second).
//   BM_ReadbackParts: the read-back alone, a read every frame, split into issuing it
//     (issue_ms) and mapping a finished one and copying it out upright (map_copy_ms).
//   BM_RecorderStep/1: the same with the game's sound recorded too (music and a few
//     effects playing): the frame's mixed block handed to the encoder's queue as well.
//   BM_MixFrame: the mixer's own part of a frame (1/60 s of music and effects mixed into
//     memory), paid whether or not a recording runs.
//   BM_Frame / BM_FrameRecording: whole frames without and with recording; their
//     difference is what a player's frame pays, waits on the GPU included.
// Pinned to two cores: taskset -c 0,1 build/bench_recording
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CityView.h"
#include "bench/BenchMode.h"
#include "platform/app/SdlBackend.h"
#include "platform/assets/WavFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/render/FrameReadback.h"
#include "platform/render/Renderer.h"

using namespace zarvel::platform;

namespace {

// The window, the renderer and the city view, or why not.
struct Stage {
    std::unique_ptr<SdlBackend> backend;
    GameObject* root = nullptr;
    std::string error;

    Stage() {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Screen::width = 540;
        Screen::height = 960;
        SdlBackend::Options o;
        o.hidden = true;
        o.pace = false;
        backend = std::make_unique<SdlBackend>(o);
        if (error = backend->Init(); !error.empty()) return;
        Engine::Shutdown();
        if (error = Renderer::Install(true); !error.empty()) return;
        root = bench::CityView::Build();
    }
    ~Stage() { Engine::Shutdown(); }
    void Frame() {
        bench::CityView::Advance(root, 0.2f);
        Engine::Get().Frame(1.0 / 60);
        backend->Present();
    }
};

std::string TempVideo(const char* name) {
    return std::string("/tmp/zarvel-bench-") + name + "-" + std::to_string(getpid()) + ".mp4";
}

void Report(benchmark::State& state, const ScreenRecorder& rec, long frames) {
    state.counters["recorded"] = double(rec.video().recordedSeconds() * 30);
    state.counters["skipped"] = double(rec.framesSkipped());
    state.counters["dropped"] = double(rec.video().framesDropped());
    state.counters["frames"] = double(frames);
}

// A second of a 16-bit tone at `hz`, mono at 22.05 kHz like the game's effects.
AudioClipPtr Tone(double hz) {
    WavFile w;
    w.channels = 1;
    w.sampleRate = 22050;
    w.bitsPerSample = 16;
    for (int i = 0; i < w.sampleRate; ++i) {
        auto v = int16_t(std::lround(8000 * std::sin(2 * M_PI * hz * i / w.sampleRate)));
        w.pcm.push_back(uint8_t(v & 0xff));
        w.pcm.push_back(uint8_t((v >> 8) & 0xff));
    }
    return AudioClip::FromWav("tone", std::move(w));
}

// Looping music and, every few frames, a coin on another source: a run's usual sound.
struct Sounds {
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    AudioClipPtr coin = Tone(880);
    long frame = 0;
    Sounds() {
        music = GameObject::Create("Music")->AddComponent<AudioSource>();
        music->clip = Tone(220);
        music->loop = true;
        music->Play();
        effects = GameObject::Create("Effects")->AddComponent<AudioSource>();
    }
    void Step() {
        if (frame++ % 6 == 0) effects->PlayOneShot(coin);
    }
};

void BM_RecorderStep(benchmark::State& state) {
    const bool withSound = state.range(0) != 0;
    Stage stage;
    if (!stage.error.empty()) return state.SkipWithError(stage.error.c_str());
    std::unique_ptr<Sounds> sounds;
    if (withSound) sounds = std::make_unique<Sounds>();
    // Not in the engine: its step is called by hand so that only it is timed.
    ScreenRecorder rec;
    const std::string path = TempVideo("step");
    if (auto err = rec.Start(path, withSound); !err.empty())
        return state.SkipWithError(err.c_str());
    long frames = 0;
    double handOver = 0;
    for (auto _ : state) {
        if (sounds) sounds->Step();
        stage.Frame();
        Renderer::Current()->Finish();
        auto t0 = std::chrono::steady_clock::now();
        rec.BeginFrame();
        auto t1 = std::chrono::steady_clock::now();
        rec.Render();
        auto t2 = std::chrono::steady_clock::now();
        handOver += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        rec.EndFrame();
        ++frames;
    }
    Report(state, rec, frames);
    state.counters["sound_us"] = handOver / double(std::max(1L, frames)) * 1e6;
    rec.StopAndWait();
    std::remove(path.c_str());
    std::remove(VideoRecorder::ThumbnailPathFor(path).c_str());
}
BENCHMARK(BM_RecorderStep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(zarvel::bench::MinTime(2.0));

// The mixer alone, on the game's clock, with no picture: 800 frames of sound a frame.
void BM_MixFrame(benchmark::State& state) {
    Engine::Shutdown();
    Sounds sounds;
    AudioSystem& audio = AudioSystem::Ensure();
    if (!audio.mixes()) return state.SkipWithError("this OpenAL cannot mix into memory");
    for (auto _ : state) {
        sounds.Step();
        Time::unscaledDeltaTime = 1.f / 60;
        Time::unscaledTime += 1.0 / 60;
        audio.BeginFrame();
        benchmark::DoNotOptimize(audio.mixedBlock().data());
    }
    state.counters["block"] = double(audio.mixedBlock().size() / AudioSystem::kMixChannels);
    Engine::Shutdown();
}
BENCHMARK(BM_MixFrame)->Unit(benchmark::kMicrosecond)->MinTime(zarvel::bench::MinTime(1.0));

// The read-back alone, a read every frame: issuing it, and mapping a finished one and
// copying it out upright.
void BM_ReadbackParts(benchmark::State& state) {
    Stage stage;
    if (!stage.error.empty()) return state.SkipWithError(stage.error.c_str());
    FrameReadback readback;
    std::vector<uint8_t> copy(size_t(Screen::width) * size_t(Screen::height) * 4);
    auto sink = [&](const FrameReadback::Frame& f) {
        const size_t row = size_t(f.width) * 4;
        for (int y = 0; y < f.height; ++y)
            std::memcpy(&copy[size_t(y) * row], f.rows + ptrdiff_t(y) * f.stride, row);
    };
    using Clock = std::chrono::steady_clock;
    double issue = 0, collect = 0;
    long frames = 0, collected = 0;
    for (auto _ : state) {
        bench::CityView::Advance(stage.root, 0.2f);
        Engine::Get().Frame(1.0 / 60);
        Renderer::Current()->Finish();
        auto t0 = Clock::now();
        collected += readback.Collect(sink);
        auto t1 = Clock::now();
        readback.Issue(Screen::width, Screen::height, 0);
        auto t2 = Clock::now();
        stage.backend->Present();
        collect += std::chrono::duration<double>(t1 - t0).count();
        issue += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        ++frames;
    }
    state.counters["issue_ms"] = issue / double(frames) * 1e3;
    state.counters["map_copy_ms"] = collect / double(frames) * 1e3;
    state.counters["collected"] = double(collected);
    state.counters["skipped"] = double(readback.skipped());
}
BENCHMARK(BM_ReadbackParts)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(zarvel::bench::MinTime(2.0));

void WholeFrames(benchmark::State& state, bool record) {
    Stage stage;
    if (!stage.error.empty()) return state.SkipWithError(stage.error.c_str());
    const std::string path = TempVideo("frame");
    ScreenRecorder* rec = nullptr;
    if (record) {
        rec = &ScreenRecorder::Install();
        if (auto err = rec->Start(path, false); !err.empty())
            return state.SkipWithError(err.c_str());
    }
    long frames = 0;
    for (auto _ : state) {
        stage.Frame();
        Renderer::Current()->Finish();
        ++frames;
    }
    if (rec) {
        Report(state, *rec, frames);
        rec->StopAndWait();
        std::remove(path.c_str());
        std::remove(VideoRecorder::ThumbnailPathFor(path).c_str());
    }
}

void BM_Frame(benchmark::State& state) {
    WholeFrames(state, false);
}
void BM_FrameRecording(benchmark::State& state) {
    WholeFrames(state, true);
}
BENCHMARK(BM_Frame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(zarvel::bench::MinTime(2.0));
BENCHMARK(BM_FrameRecording)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(zarvel::bench::MinTime(2.0));

}  // namespace
