#include "server/rooms/ServiceProcess.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace zarvel::testing {

ServiceProcess::ServiceProcess(std::vector<std::string> extraFlags, ServiceOptions options) {
    static int serial = 0;
    statsFile_ = "/tmp/zarvel-rooms-test-" + std::to_string(getpid()) + "-" +
                 std::to_string(serial++) + ".json";
    std::remove(statsFile_.c_str());
    std::vector<std::string> args = {options.binary.empty() ? ZARVEL_ROOMS_BIN : options.binary,
                                     "--stats-file",
                                     statsFile_,
                                     "--stats-interval-ms",
                                     std::to_string(options.statsIntervalMs),
                                     "--log-level",
                                     "warn"};
    for (int i = 0; i < std::max(1, options.addresses); ++i) {
        args.push_back("--listen");
        args.push_back("127.0.0.1:0");
    }
    for (auto [flag, value] : {std::pair{"--max-peers-per-source", options.peersPerSource},
                               std::pair{"--max-half-open-per-source", options.halfOpenPerSource},
                               std::pair{"--max-half-open", options.halfOpen}}) {
        if (value <= 0) continue;
        args.push_back(flag);
        args.push_back(std::to_string(value));
    }
    if (options.shortTimeouts)
        args.insert(args.end(), {"--peer-timeout-ms", "1500", "--room-list-ms", "50"});
    args.insert(args.end(), extraFlags.begin(), extraFlags.end());

    int out[2];
    if (pipe(out) != 0) {
        addresses_.assign(1, "");
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // A test that dies takes its service with it (else CTest waits on the open output).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (options.cpu >= 0 || !options.cpus.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            if (options.cpu >= 0) CPU_SET(options.cpu, &set);
            for (int cpu : options.cpus) CPU_SET(cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        if (options.realtime) {
            sched_param param{};
            param.sched_priority = 1;
            if (sched_setscheduler(0, SCHED_FIFO, &param) != 0)
                std::fprintf(stderr, "service priority not raised (needs CAP_SYS_NICE)\n");
        }
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    // The service prints "listening HOST:PORT" for each socket once they are bound.
    const int wanted = std::max(1, options.addresses);
    const std::string prefix = "listening ";
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (int(addresses_.size()) < wanted && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        char c;
        if (read(out[0], &c, 1) != 1) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind(prefix, 0) != 0) break;
        addresses_.push_back(line.substr(prefix.size()));
        line.clear();
    }
    close(out[0]);
    if (int(addresses_.size()) < wanted) {
        Stop();
        addresses_.assign(1, "");
    }
}

ServiceProcess::~ServiceProcess() {
    if (pid_ > 0) Stop();
    std::remove(statsFile_.c_str());
}

bool ServiceProcess::WaitMs(int ms) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
}

nlohmann::json ServiceProcess::Stats() const {
    std::ifstream in(statsFile_);
    if (!in) return nlohmann::json::object();
    std::stringstream text;
    text << in.rdbuf();
    // Exceptions are off, so a file caught half written counts as having no figures yet.
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    return j.is_discarded() ? nlohmann::json::object() : j;
}

int ServiceProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        // WNOHANG keeps the wait bounded: 200 rounds of 10 ms, about two seconds, before the child
        // is killed.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        WaitMs(10);
    }
    Kill();
    return -1;
}

void ServiceProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaps the child so that no zombie stays behind; clearing pid_ then makes further calls do
    // nothing.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace zarvel::testing
