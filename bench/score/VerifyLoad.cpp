// Verifications per second through the score service's verifier pool: the real service on
// loopback with the real game as its verifier, a few players each with a recorded autoplay
// run of their own that they claim ten times over (a score of its own per claim, each a
// claim to re-run; the service lists a player's last ten), timed from the first post until
// the last claim is settled, for a few pool sizes.
//
//   bench_verify [--claims N] [--seconds S] [--workers 1,2,4,8]
//   (ZARVEL_BENCH_LOG=1 prints the service's log after each pool)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../BenchMode.h"
#include "FormClient.h"
#include "common/scorepost/PostedReplay.h"
#include "ServiceFixture.h"
#include "ServiceProcess.h"
#include "support/TempDir.h"

namespace {

using namespace zarvel::score;
using namespace zarvel::score::test;
using Clock = std::chrono::steady_clock;

// Runs the game to its end; false when it did not exit 0.
bool RunGame(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string binary = ZARVEL_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<int> ParseList(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::atoi(item.c_str()));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = zarvel::bench::Smoke();
    int claims = smoke ? 3 : 120;
    double seconds = smoke ? 20 : 60;
    std::vector<int> workers = smoke ? std::vector<int>{2} : std::vector<int>{1, 2, 4, 8};
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--claims")
            claims = std::atoi(argv[++i]);
        else if (a == "--seconds")
            seconds = std::atof(argv[++i]);
        else if (a == "--workers")
            workers = ParseList(argv[++i]);
    }
    zarvel::test::TempDir dir;
    constexpr int kPerPlayer = 10;
    const int players = (claims + kPerPlayer - 1) / kPerPlayer;
    std::vector<std::string> fields;
    size_t bytes = 0;
    for (int p = 0; p < players; ++p) {
        const std::string data = dir / ("game" + std::to_string(p));
        if (!RunGame({"--headless", "--data-dir", data, "--device-id", "VerifyBench1", "--seconds",
                      std::to_string(seconds), "--autoplay", "--seed", std::to_string(5 + p)})) {
            std::printf("ERROR OCCURRED: the game did not record a run\n");
            return 1;
        }
        std::ifstream in(data + "/replays/best.zrpl", std::ios::binary);
        const std::string replay((std::istreambuf_iterator<char>(in)), {});
        if (replay.empty()) {
            std::printf("ERROR OCCURRED: no replay\n");
            return 1;
        }
        bytes += replay.size();
        fields.push_back(PostedReplay::Base64(replay));
    }
    std::printf(
        "one claim: a %.0f s autoplayed run, some %zu bytes of replay; %d claims of %d "
        "players per pool\n",
        seconds, bytes / fields.size(), claims, players);
    for (int pool : workers) {
        const std::string work = dir / ("pool" + std::to_string(pool));
        std::filesystem::create_directories(work);
        ServiceProcess service;
        if (!service.Start(
                work, {"--db", "sqlite:" + work + "/score.sqlite3", "--seal-key",
                       work + "/seal.key", "--borders", "", "--rate-user", "off", "--rate-address",
                       "off", "--verifier", std::string(ZARVEL_GAME_VERSION) + "=" + ZARVEL_BINARY,
                       "--verify-workers", std::to_string(pool), "--verify-queue",
                       std::to_string(claims), "--verify-per-player", std::to_string(claims)})) {
            std::printf("ERROR OCCURRED: the service did not start\n%s\n", service.Log().c_str());
            return 1;
        }
        FormClient client(service.Port());
        const auto start = Clock::now();
        for (int i = 0; i < claims; ++i) {
            const int who = i % players;
            const std::string id = "bench" + std::to_string(who);
            Player p{id, id, "Null", "VN", i / players};
            Form form = p.ToForm();
            form.emplace_back("replay", fields[size_t(who)]);
            const Reply r = client.Post("/PostScoreZarvel.php", form);
            if (r.body != "Done") {
                std::printf("ERROR OCCURRED: post %d answered %s\n", i, r.body.c_str());
                return 1;
            }
        }
        const auto posted = Clock::now();
        // Every player's claims (at most ten: all of them listed) settled.
        for (int who = 0; who < players;) {
            const Reply r =
                client.Post("/GetVerifyZarvel.php",
                            {{"table", "useZarvel"}, {"idUser", "bench" + std::to_string(who)}});
            if (r.status != 200) {
                std::printf("ERROR OCCURRED: outcomes answered %d\n", r.status);
                return 1;
            }
            if (r.body.find(";refused;") != std::string::npos) {
                std::printf("ERROR OCCURRED: a claim was refused\n%s\n", r.body.c_str());
                return 1;
            }
            if (r.body.find(";pending;") == std::string::npos)
                ++who;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const double posting = std::chrono::duration<double>(posted - start).count();
        std::printf(
            "workers %d: %d verifications in %.2f s, %.2f a second (posts answered in "
            "%.3f s)\n",
            pool, claims, took, claims / took, posting);
        if (std::getenv("ZARVEL_BENCH_LOG")) std::printf("%s\n", service.Log().c_str());
        service.Stop();
    }
    return 0;
}
