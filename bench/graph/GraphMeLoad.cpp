// Load tool of the friends service's busiest call: GET /graph/me as the game sends it,
// with a signed-in player's token, from wrk at many connections against the real
// zarvel-score program on loopback. In the same run, the share icon (no database, no
// token) is loaded the same way as the baseline, so the ratio tells what the call costs
// beyond the HTTP transport on whatever machine this runs.
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "GraphClient.h"
#include "ServiceProcess.h"

using namespace zarvel::score::test;

namespace {

struct Options {
    int connections = 256;
    int clientThreads = 4;
    int seconds = 5;
    std::string serverThreads = "64";
    std::string loops = "0";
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"GET /graph/me throughput and p99 of zarvel-score under wrk"};
    Options o;
    app.add_option("--connections", o.connections, "wrk connections")->capture_default_str();
    app.add_option("--client-threads", o.clientThreads, "wrk threads")->capture_default_str();
    app.add_option("--seconds", o.seconds, "length of each run")->capture_default_str();
    app.add_option("--server-threads", o.serverThreads, "the service's --threads")
        ->capture_default_str();
    app.add_option("--loops", o.loops, "the service's --loops")->capture_default_str();
    // `make bench` runs every bench binary with Google Benchmark's flag; take it and go on.
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);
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
              o.loops, "--max-connections-per-address", "100000", "--log-level", "warn"});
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
    const Result base = Wrk(o, service.Port(), "/Others/Icons/IconPelmora.png", "");
    const Result me = Wrk(o, service.Port(), "/graph/me?fields=id,name", session->token);
    service.Stop();
    std::filesystem::remove_all(dir);

    std::printf("%d connections, %d s each, service --threads %s --loops %s\n", o.connections,
                o.seconds, o.serverThreads.c_str(), o.loops.c_str());
    std::printf("%-28s %12s %10s %8s\n", "", "requests/s", "p99 ms", "errors");
    std::printf("%-28s %12.0f %10.2f %8ld\n", "share icon (baseline)", base.perSecond, base.p99Ms,
                base.errors);
    std::printf("%-28s %12.0f %10.2f %8ld\n", "/graph/me", me.perSecond, me.p99Ms, me.errors);
    if (base.perSecond > 0)
        std::printf("ratio /graph/me : baseline   %.2f\n", me.perSecond / base.perSecond);
    if (me.perSecond <= 0 || base.perSecond <= 0) {
        std::fprintf(stderr, "a run gave no rate:\n%s\n%s\n", base.raw.c_str(), me.raw.c_str());
        return 1;
    }
    return me.errors == 0 && base.errors == 0 ? 0 : 1;
}
