#include "HaproxyProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Numbered.h"
#include "ProgramRun.h"
#include "support/FreePort.h"

namespace zarvel::deploy::test {
namespace {

using score::test::Numbered;
using Clock = std::chrono::steady_clock;

using zarvel::test::FreePort;

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

}  // namespace

std::string HaproxyProcess::Binary() {
    return ProgramRun::Find("haproxy");
}

bool HaproxyProcess::Render(const std::string& workDir, int port,
                            const std::vector<std::string>& instances, std::string* path,
                            std::string* error) {
    // Far fewer connections than a real front: the process may hold only as many files
    // as this machine lets a test have.
    std::vector<std::string> argv = {
        "bash",        std::string(ZARVEL_DEPLOY_DIR) + "/render-haproxy",
        "--listen",    Numbered("127.0.0.1:", port),
        "--socket",    workDir + "/admin.sock",
        "--maxconn",   "2000",
        "--foreground"};
    argv.insert(argv.end(), instances.begin(), instances.end());
    const ProgramRun render = ProgramRun::Of(argv);
    if (render.status != 0) {
        *error = "render-haproxy failed: " + render.err;
        return false;
    }
    *path = workDir + "/haproxy.cfg";
    std::ofstream(*path) << render.out;
    return true;
}

HaproxyProcess::~HaproxyProcess() {
    Stop();
}

bool HaproxyProcess::Start(const std::string& workDir, const std::vector<std::string>& instances,
                           std::string* error) {
    const std::string haproxy = Binary();
    if (haproxy.empty()) {
        *error = "no haproxy (package haproxy)";
        return false;
    }
    socket_ = workDir + "/admin.sock";
    logPath_ = workDir + "/haproxy.log";
    // Another program may take the free port first: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        std::string config;
        if (!Render(workDir, port_, instances, &config, error)) return false;
        const ProgramRun check = ProgramRun::Of({haproxy, "-c", "-f", config});
        if (check.status != 0) {
            *error = "haproxy -c refuses " + config + ": " + check.out + check.err;
            return false;
        }
        unlink(socket_.c_str());
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            if (in >= 0) dup2(in, 0);
            execl(haproxy.c_str(), haproxy.c_str(), "-db", "-f", config.c_str(), nullptr);
            _exit(127);
        }
        if (pid_ < 0) {
            *error = "cannot fork";
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (Accepts(port_) && !Command("show info").empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
    }
    *error = "haproxy did not start; its log: " + Log();
    return false;
}

void HaproxyProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (Clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

std::string HaproxyProcess::Log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string HaproxyProcess::Command(const std::string& command) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socket_.size() >= sizeof addr.sun_path) {
        close(fd);
        return {};
    }
    std::strcpy(addr.sun_path, socket_.c_str());
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    const std::string line = command + "\n";
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
        char buffer[8192];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, size_t(n));
        }
    }
    close(fd);
    return answer;
}

std::map<std::string, HaproxyProcess::Server> HaproxyProcess::Servers() const {
    std::map<std::string, Server> servers;
    std::istringstream csv(Command("show stat"));
    std::string line;
    std::map<std::string, size_t> column;
    while (std::getline(csv, line)) {
        if (line.starts_with("# ")) {
            const auto names = Split(line.substr(2), ',');
            for (size_t i = 0; i < names.size(); ++i) column[names[i]] = i;
            continue;
        }
        const auto fields = Split(line, ',');
        const auto at = [&](const char* name) -> std::string {
            const auto c = column.find(name);
            return c != column.end() && c->second < fields.size() ? fields[c->second] : "";
        };
        const std::string name = at("svname");
        if (name.empty() || name == "FRONTEND" || name == "BACKEND" || at("addr").empty()) continue;
        Server& s = servers[at("addr")];
        s.status = at("status");
        s.sessions = std::atoll(at("stot").c_str());
    }
    return servers;
}

}  // namespace zarvel::deploy::test
