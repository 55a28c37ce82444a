// Memory and start-up of the real game binary, over repeated runs:
//  - windowed private memory: Private_Clean + Private_Dirty of /proc/PID/smaps_rollup of the
//    game in a window (under an Xvfb of its own, or SDL's offscreen driver without one),
//    the highest of samples taken from the menu on;
//  - headless peak: the highest resident size (VmHWM, from the child's resource usage) of a
//    headless game of --headless-seconds of game time;
//  - start-up: wall time from launching the windowed game until its menu shows, less the
//    loading scene's fixed waits (its pause before the pool build and its transition), as
//    the game's log reports the moment; split into the pool build (one segment a physics
//    step, so paced by the step) and the rest (the work of loading).
// Prints each run and then min / median / max of each figure.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMode.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The loading scene's pause before the pool build and its closing transition, in seconds.
constexpr double kFixedWaits = 1.0 + 1.2;
constexpr const char* kMenuTag = "start-up: menu shown ";

struct Options {
    std::string game = ZARVEL_GAME_BINARY;
    int runs = 5;
    double headlessSeconds = 60;
    double windowSeconds = 8;
};

double Monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void Fail(const std::string& why) {
    // The smoke test fails on these words, whatever the exit status.
    std::cerr << "bench_memory: ERROR OCCURRED: " << why << "\n";
    std::exit(1);
}

// A child process of ours, ended by its own pid when it outlives us.
struct Child {
    pid_t pid = -1;
    ~Child() { Stop(); }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
};

// errFile, when given, takes the child's standard error (a failure's reason).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int keepFd = -1, const std::string& errFile = {}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
        for (auto& e : env) putenv(const_cast<char*>(e.c_str()));
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        const int err = errFile.empty()
                            ? devnull
                            : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err >= 0 ? err : devnull, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd) close(fd);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// An Xvfb on a display it picks itself; nullopt when there is none to start.
std::optional<std::string> StartXvfb(Child& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    xvfb.pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      "1280x1024x24", "-nolisten", "tcp"},
                     {}, fds[1]);
    close(fds[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (Clock::now() < deadline) {
        char c = 0;
        ssize_t n = read(fds[0], &c, 1);
        if (n == 1) {
            if (c == '\n') break;
            number += c;
            continue;
        }
        if (n == 0) break;  // Xvfb ended, or never started
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fds[0]);
    if (number.empty()) {
        xvfb.Stop();
        return std::nullopt;
    }
    return ":" + number;
}

long PrivateKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0, total = 0;
    bool any = false;
    while (in >> key) {
        if (key == "Private_Clean:" || key == "Private_Dirty:") {
            in >> value;
            total += value;
            any = true;
        }
        in.ignore(4096, '\n');
    }
    return any ? total : -1;
}

struct MenuLine {
    double monotonic = 0;  // when the menu showed
    double poolBuild = -1;  // the pool build's own time, from its start to the transition
};

// What the game logged when its menu showed; nullopt while not logged.
std::optional<MenuLine> MenuMoment(const fs::path& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find(kMenuTag);
        if (at == std::string::npos) continue;
        auto mono = line.find("monotonic ", at);
        if (mono == std::string::npos) continue;
        MenuLine m;
        m.monotonic = std::strtod(line.c_str() + mono + 10, nullptr);
        auto step = [&](const char* name) {
            auto p = line.find(std::string(" ") + name + " ", mono);
            return p == std::string::npos ? -1.0
                                          : std::strtod(line.c_str() + p + std::strlen(name) + 2,
                                                        nullptr);
        };
        double build = step("build"), transition = step("transition");
        if (build >= 0 && transition >= build) m.poolBuild = transition - build;
        return m;
    }
    return std::nullopt;
}

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() /
                   ("zarvel-bench-memory-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "none.toml").flush();
    return dir;
}

struct WindowRun {
    long privateKb = -1;
    double beyondWaits = -1;
    double poolBuild = -1;
};

WindowRun RunWindowed(const Options& o, const std::vector<std::string>& env) {
    fs::path dir = FreshDir("window");
    WindowRun r;
    const double launched = Monotonic();
    Child game;
    game.pid = Spawn({o.game, "--data-dir", dir.string(), "--config", (dir / "none.toml").string(),
                      "--seconds", std::to_string(o.windowSeconds)},
                     env, -1, (dir / "stderr.txt").string());
    int status = 0;
    bool ended = false;
    std::optional<MenuLine> menu;
    while (!ended) {
        if (waitpid(game.pid, &status, WNOHANG) == game.pid) {
            ended = true;
            game.pid = -1;
            break;
        }
        if (!menu) menu = MenuMoment(dir / "zarvel.log");
        // From the menu on: what the game holds while it is up, at its highest.
        if (menu) r.privateKb = std::max(r.privateKb, PrivateKb(game.pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!menu) menu = MenuMoment(dir / "zarvel.log");
    std::string said;
    if (std::ifstream err(dir / "stderr.txt"); err) {
        said.assign(std::istreambuf_iterator<char>(err), {});
        if (said.size() > 400) said = said.substr(said.size() - 400);
    }
    fs::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("the windowed game did not end well (status " + std::to_string(status) + "): " +
             said);
    if (!menu) Fail("the windowed game never showed its menu");
    if (r.privateKb < 0) Fail("the windowed game ended before its memory could be read");
    r.beyondWaits = menu->monotonic - launched - kFixedWaits;
    r.poolBuild = menu->poolBuild;
    return r;
}

long RunHeadless(const Options& o) {
    fs::path dir = FreshDir("headless");
    pid_t pid = Spawn({o.game, "--headless", "--data-dir", dir.string(), "--config",
                       (dir / "none.toml").string(), "--seconds",
                       std::to_string(o.headlessSeconds)},
                      {});
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) Fail("lost the headless game");
    fs::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("the headless game did not end well (status " + std::to_string(status) + ")");
    return use.ru_maxrss;  // kilobytes: the child's VmHWM
}

template <typename T>
std::string Spread(std::vector<T> v, double scale, int decimals, const char* unit) {
    std::sort(v.begin(), v.end());
    char buf[160];
    auto f = [&](T x) { return double(x) * scale; };
    std::snprintf(buf, sizeof buf, "min %.*f  median %.*f  max %.*f %s", decimals, f(v.front()),
                  decimals, f(v[v.size() / 2]), decimals, f(v.back()), unit);
    return buf;
}

bool ParseNumber(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        double v = 0;
        auto value = [&](const char* name) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], v)) {
                std::cerr << "bench_memory: " << name << " takes a positive number\n";
                std::exit(2);
            }
            ++i;
            return v;
        };
        if (a == "--runs")
            o.runs = int(value("--runs"));
        else if (a == "--headless-seconds")
            o.headlessSeconds = value("--headless-seconds");
        else if (a == "--window-seconds")
            o.windowSeconds = value("--window-seconds");
        else if (a == "--game" && i + 1 < argc)
            o.game = argv[++i];
        else if (a.rfind("--benchmark_", 0) == 0)
            continue;  // `make bench` gives every benchmark Google Benchmark's options
        else {
            std::cerr << "usage: bench_memory [--runs N] [--headless-seconds S] "
                         "[--window-seconds S] [--game PATH]\n";
            return 2;
        }
    }
    if (zarvel::bench::Smoke()) {
        // One short run of each kind: the menu shows some 4 s into a windowed game.
        o.runs = 1;
        o.headlessSeconds = std::min(o.headlessSeconds, 5.0);
        o.windowSeconds = std::min(o.windowSeconds, 5.0);
    }
    if (o.runs < 1) o.runs = 1;

    Child xvfb;
    std::vector<std::string> env;
    std::string display = "offscreen";
    if (auto d = StartXvfb(xvfb)) {
        display = "Xvfb " + *d;
        env.push_back("DISPLAY=" + *d);
    } else {
        env.push_back("SDL_VIDEODRIVER=offscreen");
    }
    std::cout << "game " << o.game << ", window on " << display << ", " << o.runs
              << " runs, headless games of " << o.headlessSeconds << " s\n";
    std::vector<long> privates, peaks;
    std::vector<double> beyond, pool, rest;
    for (int run = 1; run <= o.runs; ++run) {
        WindowRun w = RunWindowed(o, env);
        long peak = RunHeadless(o);
        privates.push_back(w.privateKb);
        beyond.push_back(w.beyondWaits);
        pool.push_back(w.poolBuild);
        rest.push_back(w.beyondWaits - w.poolBuild);
        peaks.push_back(peak);
        std::printf("run %d: windowed private %.1f MB, headless peak %.1f MB, menu %.3f s after "
                    "the fixed waits (pool build %.3f s, the rest %.3f s)\n",
                    run, double(w.privateKb) / 1024, double(peak) / 1024, w.beyondWaits,
                    w.poolBuild, w.beyondWaits - w.poolBuild);
        std::fflush(stdout);
    }
    std::cout << "windowed private memory:  " << Spread(privates, 1.0 / 1024, 1, "MB") << "\n"
              << "headless peak (VmHWM):    " << Spread(peaks, 1.0 / 1024, 1, "MB") << "\n"
              << "menu after fixed waits:   " << Spread(beyond, 1.0, 3, "s") << "\n"
              << "  of which the pool build " << Spread(pool, 1.0, 3, "s") << "\n"
              << "  and the rest            " << Spread(rest, 1.0, 3, "s") << "\n";
    return 0;
}
