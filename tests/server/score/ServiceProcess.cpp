#include "ServiceProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace zarvel::score::test {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for the child for at most timeout; true when it ended (status in *status).
bool WaitFor(pid_t pid, double timeoutSeconds, int* status) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (Clock::now() < deadline) {
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid || r < 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace

std::string ServiceProcess::Binary() {
    return ZARVEL_SCORE_BINARY;
}

ServiceProcess::~ServiceProcess() {
    if (Running()) Kill();
}

bool ServiceProcess::Start(const std::string& workDir, const std::vector<std::string>& args) {
    const std::string portFile = workDir + "/port";
    std::filesystem::remove(portFile);
    logPath_ = workDir + "/service.log";
    std::vector<std::string> argv = {Binary(), "--port-file", portFile};
    if (std::find(args.begin(), args.end(), "--listen") == args.end())
        argv.insert(argv.end(), {"--listen", "127.0.0.1:0"});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // A test that dies takes its service with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    if (pid_ < 0) return false;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        std::ifstream in(portFile);
        if (in >> port_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Kill();
    return false;
}

int ServiceProcess::Stop(double timeoutSeconds, int signal) {
    if (!Running()) return -1;
    kill(pid_, signal);
    int status = 0;
    if (!WaitFor(pid_, timeoutSeconds, &status)) {
        Kill();
        return -1;
    }
    pid_ = -1;
    // Only a normal exit yields its code; a child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServiceProcess::Kill() {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string ServiceProcess::Log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zarvel::score::test
