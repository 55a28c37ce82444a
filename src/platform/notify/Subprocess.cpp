/*
 * Starts a program with posix_spawnp and watches it from one loop that checks for its exit, then
 * the deadline, then its output. After the exit a last pass collects what is still in the pipe.
 * FindProgram is separate and looks a bare name up on PATH.
 */
#include "platform/notify/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace zarvel::platform {

namespace {

constexpr size_t kMaxOutput = 64 << 10;

// A program ended by a signal has no exit code and gives -1.
int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int Subprocess::Run(const std::vector<std::string>& argv, double timeoutSeconds,
                    std::string* output) {
    if (argv.empty()) return -1;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    // Never wait on a pipe that a program's own child may keep open.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, read would never return 0 for end of output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string out;
    bool open = true;
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) {
            close(pipeFds[0]);
            return -1;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie.
            waitpid(pid, &status, 0);
            close(pipeFds[0]);
            return -1;
        }
        if (open) {
            pollfd p{pipeFds[0], POLLIN, 0};
            // Waits 20 ms at most, so an exit without output is noticed soon; with 7 ms left it
            // waits 7.
            if (poll(&p, 1, int(std::min<long long>(left.count(), 20))) > 0) {
                char buf[4096];
                // Past the cap, bytes are still read and dropped, so the program does not block on
                // a full pipe.
                ssize_t n = read(pipeFds[0], buf, sizeof buf);
                if (n > 0 && out.size() < kMaxOutput)
                    out.append(buf, std::min(size_t(n), kMaxOutput - out.size()));
                else if (n == 0)
                    open = false;
            }
        } else {
            // After end of output poll would return at once and the loop would spin.
            usleep(2000);
        }
    }
    // What the program wrote just before it ended.
    char buf[4096];
    ssize_t n;
    // The non-blocking read gives -1 once the pipe is empty, which ends the loop even if a
    // grandchild holds the write end.
    while (open && (n = read(pipeFds[0], buf, sizeof buf)) > 0 && out.size() < kMaxOutput)
        out.append(buf, std::min(size_t(n), kMaxOutput - out.size()));
    close(pipeFds[0]);
    if (output) *output = std::move(out);
    return ExitStatus(status);
}

std::string Subprocess::FindProgram(const std::string& name) {
    // Only bare names are looked up; one with a slash gives an empty result.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty() || dir[0] != '/') continue;  // a relative PATH entry names nothing fixed
        std::string full = dir + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

}  // namespace zarvel::platform
