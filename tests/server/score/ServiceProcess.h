#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace zarvel::score::test {

// The real zarvel-score program, started on a free loopback port with the arguments a
// test gives; it is stopped (SIGKILL if it must) when the object goes.
class ServiceProcess {
public:
    ServiceProcess() = default;
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess();

    // Starts the program with a port file in workDir (and --listen 127.0.0.1:0 unless args
    // name another address), then waits until it listens. False (with the log kept in
    // Log()) when it does not.
    bool Start(const std::string& workDir, const std::vector<std::string>& args);
    // Sends the signal (SIGTERM by default) and waits; the exit status, or -1 when it had
    // to be killed.
    int Stop(double timeoutSeconds = 10, int signal = 15);
    // SIGKILL and wait.
    void Kill();
    bool Running() const { return pid_ > 0; }

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    std::string Log() const;

    static std::string Binary();

private:
    pid_t pid_ = -1;
    int port_ = -1;
    std::string logPath_;
};

}  // namespace zarvel::score::test
