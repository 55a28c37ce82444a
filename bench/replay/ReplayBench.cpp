// Replays: bytes per minute of play, the per-frame cost of recording on the main thread,
// and verifications per second of a three-minute autoplayed run (the real binary, start-up
// included, one process at a time): the game's logic alone, as --verify runs it, and with
// every frame presented too (--present); and the start-up a verification pays, from the
// replay of a five-second session. Per core: the processor time the verifier itself used
// (its user and system time), so other work on the machine does not count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputTap.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayFolder.h"
#include "platform/replay/ReplayRecorder.h"

extern char** environ;

namespace {

using namespace zarvel::platform;
using K = InputEvent::Kind;

ReplayFile Start(unsigned rate) {
    ReplayFile f;
    f.gameVersion = ReplayFile::GameVersion();
    f.tickRate = rate;
    f.stored = {{ReplayFile::Stored::Kind::Text, "SaveCoin", "1200", 0}};
    return f;
}

// A window's frame: 16 to 17.3 ms, and a swipe (press, two moves, release) every second.
struct WindowPlayer {
    uint32_t x = 12345;
    uint32_t frame = 0;
    uint32_t Ticks() {
        x = x * 1103515245u + 12345u;
        return 160 + (x >> 16) % 14;
    }
    void Input() {
        switch (frame % 60) {
            case 0:
                Input::PointerDown({270, 480});
                break;
            case 1:
                Input::PointerMove({300.5f + float(frame % 7), 480});
                break;
            case 2:
                Input::PointerMove({340.25f + float(frame % 5), 481});
                break;
            case 3:
                Input::PointerUp();
                break;
        }
        ++frame;
    }
};

// What recording costs the main thread each frame: the tap hears the frame's input, the
// recorder takes it and the frame time.
void BM_RecordFrame(benchmark::State& state) {
    ReplayRecorder rec;
    rec.Begin(Start(10000));
    InputTap::SetListener([&](const InputEvent& e) { rec.Note(e); });
    WindowPlayer player;
    for (auto _ : state) {
        if (rec.frameCount() + 1 >= ReplayFile::kMaxFrames) {
            state.PauseTiming();
            rec.Begin(Start(10000));
            state.ResumeTiming();
        }
        Input::BeginFrame();
        InputTap::Open();
        player.Input();
        InputTap::Close();
        rec.EndFrame(player.Ticks());
    }
    InputTap::Reset();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordFrame);

// The end of a ten-minute run: the replay built, compressed and written (once per run).
void BM_SaveTenMinuteRun(benchmark::State& state) {
    ReplayRecorder rec;
    rec.Begin(Start(10000));
    InputTap::SetListener([&](const InputEvent& e) { rec.Note(e); });
    WindowPlayer player;
    for (int i = 0; i < 36000; ++i) {
        Input::BeginFrame();
        InputTap::Open();
        player.Input();
        InputTap::Close();
        rec.EndFrame(player.Ticks());
    }
    InputTap::Reset();
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("zarvel-bench-replay-" + std::to_string(getpid())))
                                .string();
    ReplayFolder folder(dir);
    size_t bytes = 0;
    for (auto _ : state) {
        ReplayFile::Result r;
        r.frame = rec.frameCount() - 1;
        const ReplayFile f = rec.Build(r);
        const std::string file = f.Encode();
        bytes = file.size();
        folder.Store(f, file);
    }
    std::filesystem::remove_all(dir);
    state.counters["bytes"] = double(bytes);
    state.counters["bytesPerMinute"] = double(bytes) / 10;
}
BENCHMARK(BM_SaveTenMinuteRun)->Unit(benchmark::kMillisecond);

int Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Processor seconds used by the children waited for so far.
double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

// Some seconds of the autoplay player, recorded once, then verified again and again.
class AutoplayRun {
public:
    explicit AutoplayRun(const char* seconds) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zarvel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        Spawn({ZARVEL_BINARY, "--headless", "--data-dir", dir_ + "/data", "--device-id",
               "BenchReplay", "--seed", "7", "--seconds", seconds, "--autoplay"});
        const auto list = ReplayFolder(dir_ + "/data/replays").List();
        if (!list.empty()) path_ = list.back();
    }
    ~AutoplayRun() {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    const std::string& path() const { return path_; }

private:
    std::string dir_, path_;
};

// Verifies the run again and again; extra arguments follow --verify FILE.
void Verify(benchmark::State& state, const AutoplayRun& run,
            const std::vector<std::string>& extra) {
    if (run.path().empty()) {
        state.SkipWithError("the autoplayed run left no replay");
        return;
    }
    ReplayFile f;
    ReplayFile::Load(run.path(), f);
    std::vector<std::string> args = {ZARVEL_BINARY, "--verify", run.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    const double cpuBefore = ChildCpuSeconds();
    for (auto _ : state)
        if (Spawn(args) != 0) {
            state.SkipWithError("the replay did not verify");
            break;
        }
    const double cpu = ChildCpuSeconds() - cpuBefore;
    state.counters["verifiesPerSecond"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpuMsPerVerify"] = 1e3 * cpu / double(state.iterations());
    state.counters["verifiesPerCoreSecond"] = cpu > 0 ? double(state.iterations()) / cpu : 0;
    state.counters["playSecondsPerCoreSecond"] =
        cpu > 0 ? f.Seconds() * double(state.iterations()) / cpu : 0;
    state.counters["replayBytes"] = double(std::filesystem::file_size(run.path()));
    state.counters["bytesPerMinute"] =
        double(std::filesystem::file_size(run.path())) / (f.Seconds() / 60);
}

const AutoplayRun& ThreeMinutes() {
    static AutoplayRun run("180");
    return run;
}

// As the score service's verifiers run it: the game's logic and physics alone.
void BM_VerifyThreeMinuteAutoplay(benchmark::State& state) {
    Verify(state, ThreeMinutes(), {});
}
BENCHMARK(BM_VerifyThreeMinuteAutoplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run with every frame presented as in a played session: the interface's draw
// lists built and the sound mixed.
void BM_VerifyThreeMinuteAutoplayPresented(benchmark::State& state) {
    Verify(state, ThreeMinutes(), {"--present"});
}
BENCHMARK(BM_VerifyThreeMinuteAutoplayPresented)->Unit(benchmark::kMillisecond)->UseRealTime();

// Start-up and the way to the first run: a five-second session (the menu, the tap to play
// and the first frames of the run) is nearly all the loading a verification pays.
void BM_VerifyStartUp(benchmark::State& state) {
    static AutoplayRun run("5");
    Verify(state, run, {});
}
BENCHMARK(BM_VerifyStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
