// Load tool of the room service: headless bots in pairs race in rooms of two, each sending
// 1 KB stream frames at 10 a second to the other, against one zarvel-rooms with a given
// number of relay threads, pinned to as many cores. For each number of threads and races
// it reports the service's CPU (in cores), its cores' whole use (with the kernel's packet
// work done there for the service's sends), the frames delivered, and two latencies. The relay
// latency is the service's own: from a frame reaching the machine to its copy being handed back to
// the kernel, as the service counts it for every frame. The end-to-end latency is measured by a few
// probe pairs polled by a thread of their own, from the sender's hand-over to ENet to the
// receiver's callback (both clients and the loopback included). Load bots are serviced 20 times a
// second, so their own latency says little; their frames count in the delivered share.
//   zarvel-rooms-load --relay-threads 1,2,4 --cpu 0,1,2,3 --races 2500,5000,10000
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/rooms/RoomClient.h"
#include "server/rooms/ServiceProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using zarvel::platform::RoomClient;
using zarvel::platform::RoomClientSettings;
using zarvel::platform::RoomValue;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

constexpr auto kFramePeriod = std::chrono::milliseconds(100);

// The first beat after now on the grid of `beat` spaced by `period`: a bot keeps its phase
// even after waiting seconds for its room.
Clock::time_point NextBeat(Clock::time_point beat, Clock::time_point now, Clock::duration period) {
    if (beat > now) return beat;
    return beat + period * ((now - beat) / period + 1);
}

struct Bot : zarvel::platform::RoomListener {
    Bot(const std::string& address, const std::string& name, bool host, std::string room)
        : client(Settings(address, name)), isHost(host), roomName(std::move(room)) {
        client.SetListener(this);
    }
    static RoomClientSettings Settings(const std::string& address, const std::string& name) {
        RoomClientSettings s;
        s.regions = {address};
        s.playerName = name;
        s.autoJoinLobby = false;
        s.sendRate = 0;  // each frame goes at once: the bot keeps its own 10 a second
        s.timeoutMs = 10000;
        return s;
    }

    void OnStreamReceived(const zarvel::platform::RoomObject&,
                          std::span<const RoomValue> items) override {
        if (items.size() != 1 || items[0].AsBytes().size() < 8) return;
        int64_t sentAt;
        std::memcpy(&sentAt, items[0].AsBytes().data(), sizeof sentAt);
        ++received;
        if (recording && probe) latenciesUs.push_back(float(NowNs() - sentAt) / 1000.0f);
    }

    // One step of the bot's life: meet, then stream.
    void Step(Clock::time_point now, const RoomValue::Bytes& frame) {
        if (!client.IsConnected()) return;
        if (!client.InRoom()) {
            if (isHost && !asked) asked = client.CreateRoom(roomName);
            if (!isHost && partnerReady && !asked) asked = client.JoinRoom(roomName);
            return;
        }
        if (client.Members().size() < 2) return;
        if (!object) object = client.CreateObject("Frame");
        if (now < nextFrame) return;
        // On the bot's own beat (its phase kept), not on the sweep that happened to see it:
        // a phone sends its frames evenly, not all races at one instant.
        nextFrame = NextBeat(nextFrame, now, kFramePeriod);
        RoomValue::Bytes bytes = frame;
        int64_t stamp = NowNs();
        std::memcpy(bytes.data(), &stamp, sizeof stamp);
        if (object && client.SendStream(*object, std::move(bytes))) ++sent;
    }

    RoomClient client;
    bool isHost;
    std::string roomName;
    bool asked = false;
    bool partnerReady = false;
    std::atomic<bool> roomReady{false};  // read by the guest's thread
    std::optional<uint32_t> object;
    Clock::time_point nextFrame{};
    Clock::time_point nextService{};
    uint64_t sent = 0;
    uint64_t received = 0;
    bool recording = false;
    bool probe = false;
    std::vector<float> latenciesUs;
};

double Percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

// User and system time of a process, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Busy and total time of some CPUs, in ticks, from /proc/stat: the kernel's packet work
// (softirq) on them is in it, which a process's own times leave out.
std::pair<double, double> CpuTicks(const std::vector<int>& cpus) {
    std::ifstream in("/proc/stat");
    std::string line;
    double busy = 0, all = 0;
    while (std::getline(in, line)) {
        for (int cpu : cpus) {
            std::string want = "cpu" + std::to_string(cpu) + " ";
            if (line.rfind(want, 0) != 0) continue;
            std::istringstream fields(line.substr(want.size()));
            double v, total = 0, idle = 0;
            for (int i = 0; fields >> v; ++i) {
                total += v;
                if (i == 3 || i == 4) idle += v;  // idle and iowait
            }
            busy += total - idle;
            all += total;
        }
    }
    return {busy, all};
}

// The service's relay times between two stats snapshots: percentiles as bucket bounds in
// milliseconds (an upper bound on the true value), and the share under 0.5 ms.
struct RelayTimes {
    double p50 = 0, p99 = 0, p999 = 0, underHalfMs = 0;
    uint64_t frames = 0;
};

constexpr double kNoBound = std::numeric_limits<double>::infinity();

RelayTimes RelayBetween(const nlohmann::json& before, const nlohmann::json& after) {
    RelayTimes t;
    if (!before.contains("relayUs") || !after.contains("relayUs")) return t;
    auto bounds = after["relayBoundsUs"].get<std::vector<double>>();
    auto a = before["relayUs"].get<std::vector<uint64_t>>();
    auto b = after["relayUs"].get<std::vector<uint64_t>>();
    std::vector<uint64_t> counts(b.size());
    for (size_t i = 0; i < b.size(); ++i) counts[i] = b[i] - (i < a.size() ? a[i] : 0);
    for (uint64_t c : counts) t.frames += c;
    if (t.frames == 0) return t;
    auto bound = [&](size_t i) { return i < bounds.size() ? bounds[i] / 1000 : kNoBound; };
    auto percentile = [&](double p) {
        uint64_t seen = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            seen += counts[i];
            if (double(seen) >= p * double(t.frames)) return bound(i);
        }
        return kNoBound;
    };
    t.p50 = percentile(0.5);
    t.p99 = percentile(0.99);
    t.p999 = percentile(0.999);
    uint64_t under = 0;
    for (size_t i = 0; i < counts.size() && bound(i) <= 0.5; ++i) under += counts[i];
    t.underHalfMs = double(under) / double(t.frames);
    return t;
}

// Sockets one process may open.
size_t OpenFileLimit() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    return files.rlim_cur == RLIM_INFINITY ? size_t(1) << 20 : size_t(files.rlim_cur);
}

// A process of load bots beyond the tool's own: 'c' on its commands asks its sent and
// received frames (two counts back on its replies), 'q' stops it.
struct BotChild {
    pid_t pid;
    int commands;
    int replies;
};

double OwnCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

struct Result {
    int races;
    int relayThreads;
    double cpu;
    double coreBusy;  // the service's CPUs as a whole, when it is pinned; -1 otherwise
    RelayTimes relay;
    uint64_t dropped;  // datagrams the service's kernel would not take
    double botCpu;     // the load tool's own CPU, in cores
    double delivered;
    double p50, p99, max;  // end to end, of the probes' frames
    bool formed;
};

Result RunOnce(int races, int relayThreads, int seconds, int frameBytes, int threads, int probes,
               const std::vector<int>& cpus, int serviceHz, bool probeRealtime,
               bool serviceRealtime, int botCpu, int probeCpu, int shards) {
    int total = races + probes;
    // Every bot on one address, as players meet one region's address.
    std::vector<std::string> flags{"--max-peers", std::to_string(2 * total)};
    zarvel::testing::ServiceOptions options;
    // One source address for every bot, and all of them connecting at once: its caps are
    // raised to the whole load (ServiceProcess passes them).
    options.peersPerSource = 2 * total;
    options.halfOpenPerSource = 2 * total;
    options.halfOpen = 2 * total;
    if (shards > 0) flags.insert(flags.end(), {"--shards", std::to_string(shards)});
    flags.insert(flags.end(), {"--threads", std::to_string(relayThreads)});
    options.cpus = cpus;
    options.realtime = serviceRealtime;
    options.shortTimeouts = false;
    // Rewriting the stats file is work on the relay's thread: a few times a second will do.
    options.statsIntervalMs = 250;
    zarvel::testing::ServiceProcess service(flags, options);
    Result r{};
    r.races = races;
    r.relayThreads = relayThreads;
    r.coreBusy = -1;
    if (!service.running()) {
        std::fprintf(stderr, "the service did not start\n");
        return r;
    }

    // Pairs 0..probes-1 are the probes, the rest load. Each bot has a socket, and one
    // process only so many: the load beyond runs in child processes of the tool, forked
    // before any thread starts, each told over a pipe to count its frames and to stop.
    size_t perProcess = std::max<size_t>(1000, OpenFileLimit() - 1000);
    size_t processes = (2 * size_t(total) + perProcess - 1) / perProcess;
    size_t loadPairs = size_t(total - probes);
    auto sliceOf = [&](size_t k) {
        return std::pair{size_t(probes) + loadPairs * k / processes,
                         size_t(probes) + loadPairs * (k + 1) / processes};
    };
    auto [firstPair, lastPair] = sliceOf(0);
    std::vector<BotChild> children;
    bool child = false;
    int commands = -1, replies = -1;
    for (size_t k = 1; k < processes && !child; ++k) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            child = true;
            std::tie(firstPair, lastPair) = sliceOf(k);
            commands = down[0];
            replies = up[1];
            close(down[1]);
            close(up[0]);
            for (const BotChild& c : children) close(c.commands), close(c.replies);
            break;
        }
        close(down[0]);
        close(up[1]);
        if (pid < 0) break;
        children.push_back({pid, down[1], up[0]});
    }
    if (!child && children.size() + 1 < processes)
        std::fprintf(stderr, "only %zu of %zu bot processes started\n", children.size() + 1,
                     processes);
    std::vector<std::unique_ptr<Bot>> bots(2 * size_t(total));
    auto make = [&](size_t i) {
        const std::string& address = service.address();
        std::string room = "race-" + std::to_string(i);
        bots[2 * i] = std::make_unique<Bot>(address, "H" + std::to_string(i), true, room);
        bots[2 * i + 1] = std::make_unique<Bot>(address, "G" + std::to_string(i), false, room);
    };
    if (!child)
        for (size_t i = 0; i < size_t(probes); ++i) make(i);
    for (size_t i = firstPair; i < lastPair; ++i) make(i);
    RoomValue::Bytes frame(size_t(frameBytes), 0xA5);
    std::atomic<bool> stop{false};
    std::atomic<bool> recording{false};

    const auto servicePeriod = std::chrono::microseconds(1000000 / serviceHz);
    auto runBots = [&](size_t first, size_t last) {
        if (botCpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(botCpu, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
        // Each bot gets its own phase in the frame period, spread evenly over the thread's
        // bots, so frames leave at a steady rate instead of in one burst per period.
        auto start = Clock::now();
        for (size_t i = first; i < last; ++i) {
            bots[i]->client.Connect("v1.0");
            auto phase = std::chrono::duration_cast<Clock::duration>(kFramePeriod) *
                         int64_t(i - first) / int64_t(std::max<size_t>(1, last - first));
            bots[i]->nextFrame = start + phase;
            bots[i]->nextService = start + phase % servicePeriod;
        }
        bool wasRecording = false;
        while (!stop) {
            auto now = Clock::now();
            bool rec = recording;
            for (size_t i = first; i < last; ++i) {
                Bot& b = *bots[i];
                if (rec != wasRecording) b.recording = rec;
                // Load bots look at their sockets a few times per frame period only, which
                // keeps the load generator light.
                if (now < b.nextService) continue;
                b.nextService = NextBeat(b.nextService, now, servicePeriod);
                if (!b.isHost) b.partnerReady = bots[i - 1]->roomReady;
                b.Step(now, frame);
                b.client.Service(0);
                b.roomReady = b.client.InRoom();
            }
            wasRecording = rec;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // A probe has a thread of its own that sleeps in its socket wait, so the kernel wakes
    // it the moment a frame lands: its latency is not the load generator's queueing.
    auto runProbe = [&](size_t i) {
        if (probeCpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(probeCpu, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        }
        if (probeRealtime) {
            // The probes only measure: ahead of the load bots on their core, so a frame is
            // timed when it lands rather than when the load thread lets go of the CPU.
            sched_param param{};
            param.sched_priority = 1;
            if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
                std::fprintf(stderr, "probe priority not raised (needs CAP_SYS_NICE)\n");
        }
        Bot& b = *bots[i];
        b.client.Connect("v1.0");
        while (!stop) {
            b.recording = recording;
            if (!b.isHost) b.partnerReady = bots[i - 1]->roomReady;
            b.Step(Clock::now(), frame);
            b.client.Service(0);  // hands a new frame to the socket at once
            b.client.Service(2);
            b.roomReady = b.client.InRoom();
        }
    };
    std::vector<std::thread> workers;
    size_t probeEnd = size_t(2 * probes);
    if (!child)
        for (size_t i = 0; i < probeEnd; ++i) {
            bots[i]->probe = true;
            workers.emplace_back(runProbe, i);
        }
    size_t pairs = lastPair - firstPair;
    for (int t = 0; t < threads; ++t) {
        // Whole pairs per thread: a guest looks at its host.
        size_t from = 2 * (firstPair + pairs * size_t(t) / size_t(threads));
        size_t to = 2 * (firstPair + pairs * size_t(t + 1) / size_t(threads));
        workers.emplace_back(runBots, from, to);
    }
    if (child) {
        // Answers its frame counts until told to stop; never returns.
        char command = 0;
        while (read(commands, &command, 1) == 1 && command == 'c') {
            std::array<uint64_t, 2> counts{};
            for (auto& b : bots)
                if (b) counts[0] += b->sent, counts[1] += b->received;
            if (write(replies, counts.data(), sizeof counts) != sizeof counts) break;
        }
        stop = true;
        for (auto& w : workers) w.join();
        for (auto& b : bots)
            if (b) b->client.Disconnect();
        _exit(0);
    }

    // Wait for every race to stream, then warm up and measure.
    auto formedBy = Clock::now() + std::chrono::seconds(30 + total / 100);
    for (;;) {
        auto stats = service.Stats();
        if (!stats.empty() && stats["members"] == 2 * total) {
            r.formed = true;
            break;
        }
        if (Clock::now() > formedBy) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    auto frames = [&] {
        uint64_t s = 0, v = 0;
        for (auto& b : bots)
            if (b) s += b->sent, v += b->received;
        for (const BotChild& c : children) {
            std::array<uint64_t, 2> counts{};
            if (write(c.commands, "c", 1) == 1 &&
                read(c.replies, counts.data(), sizeof counts) == sizeof counts)
                s += counts[0], v += counts[1];
        }
        return std::pair{s, v};
    };
    auto botSeconds = [&] {
        double cpu = OwnCpuSeconds();
        for (const BotChild& c : children) cpu += CpuSeconds(c.pid);
        return cpu;
    };
    double cpu0 = CpuSeconds(service.pid());
    auto core0 = CpuTicks(cpus);
    auto stats0 = service.Stats();
    double bots0 = botSeconds();
    auto [sent0, recv0] = frames();
    auto t0 = Clock::now();
    recording = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    recording = false;
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu1 = CpuSeconds(service.pid());
    auto core1 = CpuTicks(cpus);
    double bots1 = botSeconds();
    // The stats file is rewritten four times a second: wait for one written after the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto stats1 = service.Stats();
    r.relay = RelayBetween(stats0, stats1);
    if (stats1.contains("datagramsDropped") && stats0.contains("datagramsDropped"))
        r.dropped =
            stats1["datagramsDropped"].get<uint64_t>() - stats0["datagramsDropped"].get<uint64_t>();
    if (!cpus.empty() && core1.second > core0.second)
        r.coreBusy =
            double(cpus.size()) * (core1.first - core0.first) / (core1.second - core0.second);
    auto [sent1, recv1] = frames();
    stop = true;
    for (auto& w : workers) w.join();

    r.cpu = (cpu1 - cpu0) / wall;
    r.botCpu = (bots1 - bots0) / wall;
    r.delivered = sent1 > sent0 ? double(recv1 - recv0) / double(sent1 - sent0) : 0;
    std::vector<float> probe;
    for (size_t i = 0; i < probeEnd; ++i)
        probe.insert(probe.end(), bots[i]->latenciesUs.begin(), bots[i]->latenciesUs.end());
    r.p50 = Percentile(probe, 0.50);
    r.p99 = Percentile(probe, 0.99);
    r.max = probe.empty() ? 0 : *std::max_element(probe.begin(), probe.end());
    for (auto& b : bots)
        if (b) b->client.Disconnect();
    for (const BotChild& c : children) {
        (void)!write(c.commands, "q", 1);
        close(c.commands);
        close(c.replies);
        waitpid(c.pid, nullptr, 0);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> races{500, 1000, 2000, 2500, 3000};
    int seconds = 20, frameBytes = 1024, threads = 3, probes = 2;
    std::vector<int> cpus;
    std::vector<int> relayThreads{1};
    int serviceHz = 20;
    bool probeRealtime = false;
    bool serviceRealtime = false;
    int botCpu = -1, probeCpu = -1;
    int shards = 0;
    CLI::App app{"Load of the room service: races of two bots streaming to each other"};
    app.add_option("--races", races, "numbers of concurrent races, one run each")->delimiter(',');
    app.add_option("--relay-threads", relayThreads,
                   "the service's relay threads, one run of every race count each")
        ->delimiter(',')
        ->check(CLI::Range(1, 64));
    app.add_option("--seconds", seconds, "measured time of each run")->check(CLI::Range(1, 120));
    app.add_option("--frame-bytes", frameBytes, "stream frame size")->check(CLI::Range(16, 8000));
    app.add_option("--threads", threads, "bot threads")->check(CLI::Range(1, 16));
    app.add_option("--probes", probes, "probe races for the latency")->check(CLI::Range(1, 64));
    // Pinning helps on an idle machine; on a shared one the pinned core's other work preempts
    // the service, so by default it runs where the scheduler finds room (still one thread).
    app.add_option("--cpu", cpus, "pin the service to these CPUs (one per relay thread)")
        ->delimiter(',');
    app.add_option("--service-hz", serviceHz, "how often each load bot looks at its socket")
        ->check(CLI::Range(10, 1000));
    app.add_flag("--probe-realtime", probeRealtime,
                 "run the probes at real-time priority, ahead of the load bots on a shared core");
    app.add_flag("--service-realtime", serviceRealtime,
                 "run the service at real-time priority, ahead of other work on its cores");
    app.add_option("--bot-cpu", botCpu, "pin the load bots' threads to this CPU");
    app.add_option("--probe-cpu", probeCpu,
                   "pin the probes to this CPU (to tell the relay's latency from the bots')");
    app.add_option("--shards", shards,
                   "the service's ENet hosts on its address (0: its own choice)")
        ->check(CLI::Range(0, 256));
    CLI11_PARSE(app, argc, argv);

    // A socket per bot: 10,000 races are 20,000 sockets. Raised past the hard limit where
    // the tool may (as root), else up to it.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    rlimit wanted{1 << 16, 1 << 16};
    if (files.rlim_max >= wanted.rlim_max || setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string where = "free to move";
    if (!cpus.empty()) {
        where = "on CPU";
        for (int c : cpus) where += " " + std::to_string(c);
    }
    std::printf("%d-byte frames at 10/s each way, %d s measured, service %s\n", frameBytes, seconds,
                where.c_str());
    // Relay: from a frame reaching the machine to the service handing it back to the kernel
    // (the service's own times, bucket bounds). End to end: a probe's frame from its sender's
    // hand-over to its receiver's callback, both clients and the loopback included.
    std::printf(
        "| relay threads | races | service CPU | its cores busy | bots CPU | frames delivered "
        "| relay p50 ms | relay p99 ms | relay p99.9 ms | relayed under 0.5 ms "
        "| end to end p50 ms | end to end p99 ms | end to end max ms | refused by the kernel |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int t : relayThreads) {
        for (int n : races) {
            Result r = RunOnce(n, t, seconds, frameBytes, threads, probes, cpus, serviceHz,
                               probeRealtime, serviceRealtime, botCpu, probeCpu, shards);
            std::string busy =
                r.coreBusy < 0 ? "-" : std::to_string(int(100 * r.coreBusy + 0.5)) + "%";
            std::printf(
                "| %d | %d%s | %.0f%% | %s | %.0f%% | %.2f%% | %.3f | %.3f | %.3f | %.1f%% | %.3f "
                "| %.3f | %.3f | %llu |\n",
                r.relayThreads, r.races + probes, r.formed ? "" : " (not all formed)", 100 * r.cpu,
                busy.c_str(), 100 * r.botCpu, 100 * r.delivered, r.relay.p50, r.relay.p99,
                r.relay.p999, 100 * r.relay.underHalfMs, r.p50 / 1000, r.p99 / 1000, r.max / 1000,
                static_cast<unsigned long long>(r.dropped));
            std::fflush(stdout);
        }
    }
    return 0;
}
