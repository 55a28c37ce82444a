#pragma once
// Runs the real zarvel-rooms on a free loopback port for one test and reads its stats file.
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zarvel::testing {

struct ServiceOptions {
    int addresses = 1;      // loopback listen addresses, each on a free port
    int cpu = -1;           // pin the service to this CPU
    std::vector<int> cpus;  // or to these
    // Real-time priority (SCHED_FIFO) for every thread of the service, ahead of whatever
    // else runs on its cores: a load run on a shared machine stands in for cores of its own.
    bool realtime = false;
    bool shortTimeouts = true;  // peers time out after 1.5 s, the lobby hears every 50 ms
    int statsIntervalMs = 20;   // how often the service rewrites its stats file
    // Every test client comes from 127.0.0.1, so tests of many players raise the caps of one
    // source address; a test of those caps sets its own (0: the service's defaults).
    int peersPerSource = 100000;
    int halfOpenPerSource = 100000;
    int halfOpen = 100000;
    std::string binary;  // the service program; empty: zarvel-rooms of this build
};

class ServiceProcess {
public:
    // Extra flags are appended to the listen addresses, the stats file and the timeouts.
    explicit ServiceProcess(std::vector<std::string> extraFlags = {}, ServiceOptions options = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& address() const { return addresses_.front(); }
    const std::vector<std::string>& addresses() const { return addresses_; }
    pid_t pid() const { return pid_; }
    // The counters as the service last wrote them; an empty object before the first write.
    nlohmann::json Stats() const;
    // Waits until the service has written a stats file that satisfies the check.
    template <typename Check>
    nlohmann::json WaitForStats(Check check, int timeoutMs = 5000) const;
    // SIGTERM and wait; answers the exit status (-1 when it had to be killed).
    int Stop();
    // Gone at once, as if the machine died: clients must notice by timeout.
    void Kill();

private:
    bool WaitMs(int ms) const;

    pid_t pid_ = -1;
    std::vector<std::string> addresses_;
    std::string statsFile_;
};

template <typename Check>
nlohmann::json ServiceProcess::WaitForStats(Check check, int timeoutMs) const {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        nlohmann::json s = Stats();
        if (!s.empty() && check(s)) return s;
        WaitMs(20);
    }
    return Stats();
}

}  // namespace zarvel::testing
