// Load tool of the friends service's busiest call: GET /graph/me as the game sends it,
// with a signed-in player's token, from wrk at many connections against the real
// zarvel-score program on loopback. In the same run, the share icon (no database, no
// token) is loaded the same way as the baseline, so the ratio tells what the call costs
// beyond the HTTP transport on whatever machine this runs. The two alternate over a few
// rounds, so both see the same load of a shared machine; the spread over the rounds and
// the load averages are printed beside the figures. In the tests' smoke mode
// (ZARVEL_BENCH_SMOKE set) one short round at a few connections.
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GraphClient.h"
#include "ServiceProcess.h"

using namespace zarvel::score::test;

namespace {

struct Options {
    int connections = 256;
    int clientThreads = 4;
    int seconds = 5;
    int rounds = 3;
    std::string serverThreads = "64";
    std::string loops = "0";
    std::string tokenCacheMs = "1000";
};

struct Result {
    double perSecond = 0;
    double p99Ms = 0;
    long errors = 0;
    std::string raw;
};

double Milliseconds(const std::string& value, const std::string& unit) {
    const double v = std::stod(value);
    return unit == "us" ? v / 1000 : unit == "s" ? v * 1000 : v;
}

// One wrk run; its rate, 99th percentile and non-2xx count.
Result Wrk(const Options& o, int port, const std::string& path, const std::string& token) {
    std::string command = "wrk --latency -t " + std::to_string(o.clientThreads) + " -c " +
                          std::to_string(o.connections) + " -d " + std::to_string(o.seconds) +
                          "s";
    if (!token.empty()) command += " -H 'Authorization: Bearer " + token + "'";
    command += " http://127.0.0.1:" + std::to_string(port) + path + " 2>&1";
    Result r;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe.get())) r.raw += buffer.data();
    std::smatch m;
    if (std::regex_search(r.raw, m, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        r.perSecond = std::stod(m[1]);
    if (std::regex_search(r.raw, m, std::regex(R"(99%\s+([0-9.]+)(us|ms|s))")))
        r.p99Ms = Milliseconds(m[1], m[2]);
    if (std::regex_search(r.raw, m, std::regex(R"(Non-2xx or 3xx responses:\s+([0-9]+))")))
        r.errors = std::stol(m[1]);
    return r;
}

std::string LoadAverages() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "?";
    char buffer[128] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::string text(buffer, n);
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = text.find(' ', at + 1);
    return text.substr(0, at);
}

// "median (min, max)" of the values.
std::string Spread(std::vector<double> v, const char* format) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    char one[3][64];
    for (int i = 0; i < 3; ++i)
        std::snprintf(one[i], sizeof one[i], format, i == 0 ? v[v.size() / 2] : i == 1 ? v.front() : v.back());
    return std::string(one[0]) + " (min " + one[1] + ", max " + one[2] + ")";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"GET /graph/me throughput and p99 of zarvel-score under wrk"};
    Options o;
    app.add_option("--connections", o.connections, "wrk connections")->capture_default_str();
    app.add_option("--client-threads", o.clientThreads, "wrk threads")->capture_default_str();
    app.add_option("--seconds", o.seconds, "length of each run")->capture_default_str();
    app.add_option("--rounds", o.rounds, "rounds, each of the baseline then /graph/me")
        ->capture_default_str();
    app.add_option("--server-threads", o.serverThreads, "the service's --threads")
        ->capture_default_str();
    app.add_option("--loops", o.loops, "the service's --loops")->capture_default_str();
    app.add_option("--token-cache-ms", o.tokenCacheMs, "the service's --token-cache-ms (0: off)")
        ->capture_default_str();
    // `make bench` runs every bench binary with Google Benchmark's flag; take it and go on.
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);
    if (std::getenv("ZARVEL_BENCH_SMOKE")) {
        o.seconds = 1;
        o.rounds = 1;
        o.connections = std::min(o.connections, 16);
        o.clientThreads = std::min(o.clientThreads, 2);
    }
    if (std::system("command -v wrk >/dev/null 2>&1") != 0) {
        // A report, never a failed build.
        std::printf("wrk not found (scripts/install-deps installs it): no figures\n");
        return 0;
    }

    char pattern[] = "/tmp/zarvel-graph-me-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    ServiceProcess service;
    const bool started = service.Start(
        dir, {"--db", "sqlite:" + dir + "/score.sqlite3", "--seal-key", dir + "/seal.key",
              "--borders", "", "--rate-user", "off", "--rate-address", "off", "--rate-login",
              "off", "--password-iterations", "1000", "--threads", o.serverThreads, "--loops",
              o.loops, "--max-connections-per-address", "100000", "--log-level", "warn",
              "--token-cache-ms", o.tokenCacheMs});
    if (!started) {
        std::fprintf(stderr, "the service did not start:\n%s\n", service.Log().c_str());
        return 1;
    }
    GraphClient graph(service.Port());
    std::string why;
    const auto session = graph.SignIn("Bench Runner", "password1", &why);
    if (!session) {
        std::fprintf(stderr, "sign-in failed: %s\n", why.c_str());
        return 1;
    }
    std::printf("%d connections, %d s each, service --threads %s --loops %s --token-cache-ms %s\n",
                o.connections, o.seconds, o.serverThreads.c_str(), o.loops.c_str(),
                o.tokenCacheMs.c_str());
    std::printf("%-8s %-22s %12s %10s %8s   %s\n", "round", "", "requests/s", "p99 ms", "errors",
                "load averages");
    std::vector<double> baseRates, baseP99, meRates, meP99, ratios;
    long errors = 0;
    bool rated = true;
    for (int r = 0; r < o.rounds; ++r) {
        const std::string load = LoadAverages();
        const Result base = Wrk(o, service.Port(), "/Others/Icons/IconPelmora.png", "");
        const Result me = Wrk(o, service.Port(), "/graph/me?fields=id,name", session->token);
        std::printf("%-8d %-22s %12.0f %10.2f %8ld   %s\n", r + 1, "share icon (baseline)",
                    base.perSecond, base.p99Ms, base.errors, load.c_str());
        std::printf("%-8d %-22s %12.0f %10.2f %8ld\n", r + 1, "/graph/me", me.perSecond, me.p99Ms,
                    me.errors);
        if (me.perSecond <= 0 || base.perSecond <= 0) {
            std::fprintf(stderr, "a run gave no rate:\n%s\n%s\n", base.raw.c_str(), me.raw.c_str());
            rated = false;
            break;
        }
        baseRates.push_back(base.perSecond);
        baseP99.push_back(base.p99Ms);
        meRates.push_back(me.perSecond);
        meP99.push_back(me.p99Ms);
        ratios.push_back(me.perSecond / base.perSecond);
        errors += base.errors + me.errors;
    }
    service.Stop();
    std::filesystem::remove_all(dir);
    std::printf("share icon (baseline): %s requests/s, p99 %s ms\n",
                Spread(baseRates, "%.0f").c_str(), Spread(baseP99, "%.2f").c_str());
    std::printf("/graph/me:             %s requests/s, p99 %s ms\n", Spread(meRates, "%.0f").c_str(),
                Spread(meP99, "%.2f").c_str());
    std::printf("ratio /graph/me : baseline   %s\n", Spread(ratios, "%.2f").c_str());
    if (!rated) return 1;
    return errors == 0 ? 0 : 1;
}
