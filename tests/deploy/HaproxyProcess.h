#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zarvel::deploy::test {

// Debian's haproxy on the deployment's own configuration: rendered from the template by
// deploy/render-haproxy for the instances given, checked with haproxy -c, and run in the
// foreground on a free loopback port until the object goes.
class HaproxyProcess {
public:
    // How the proxy sees one instance ("show stat" of its runtime socket).
    struct Server {
        std::string status;    // UP, DOWN, "UP 1/2" (going down), "DOWN 1/2" (coming up)...
        int64_t sessions = 0;  // requests it has been sent
    };

    HaproxyProcess() = default;
    HaproxyProcess(const HaproxyProcess&) = delete;
    HaproxyProcess& operator=(const HaproxyProcess&) = delete;
    ~HaproxyProcess();

    // The program, or empty when haproxy is not installed.
    static std::string Binary();
    // The deployment's configuration for instances ("HOST:PORT") with the proxy's front
    // on 127.0.0.1:port and its runtime socket in workDir, as deploy/render-haproxy
    // writes it; false with the reason in *error.
    static bool Render(const std::string& workDir, int port,
                       const std::vector<std::string>& instances, std::string* path,
                       std::string* error);

    // Renders, checks and starts; false with the reason in *error.
    bool Start(const std::string& workDir, const std::vector<std::string>& instances,
               std::string* error);
    // SIGTERM and wait.
    void Stop();
    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    std::string Log() const;

    // An answer of the runtime API, empty when it does not answer.
    std::string Command(const std::string& command) const;
    // Every instance by its address ("127.0.0.1:8781").
    std::map<std::string, Server> Servers() const;

private:
    pid_t pid_ = -1;
    int port_ = -1;
    std::string socket_;
    std::string logPath_;
};

}  // namespace zarvel::deploy::test
