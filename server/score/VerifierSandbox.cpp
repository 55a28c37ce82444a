#include "VerifierSandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

namespace zarvel::score {
namespace {

constexpr uid_t kNobody = 65534;

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kAuditArch = 0;
#endif

// socket() of any family but AF_UNIX fails with EACCES; a call of another ABI (x32) ends
// the process, as it would pass by the numbers below.
const sock_filter kFilter[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 0, 7),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 5, 0),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
};

// Whether a child can be given a network namespace of its own.
bool CanUnshareNetwork() {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A sanitizer build's verifier (this build's game, instrumented like the service) reserves
// terabytes of address space for its shadow memory at start: an address-space limit would
// stop it before its first line. There the memory limit is not set; CPU, time, files and
// the rest hold as in every build.
// Its environment is empty but for the sanitizers' own settings, which the service passes
// on (the suppressions of the system libraries' leaks among them).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimit = false;
constexpr std::array<const char*, 3> kPassedOn{"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"};
#else
constexpr bool kAddressSpaceLimit = true;
constexpr std::array<const char*, 0> kPassedOn{};
#endif

void Limit(int resource, int64_t value) {
    rlimit r{rlim_t(value), rlim_t(value)};
    setrlimit(resource, &r);
}

}  // namespace

VerifierSandbox::VerifierSandbox(Limits limits) : limits_(limits) {
    netns_ = CanUnshareNetwork();
    dropUser_ = geteuid() == 0;
    if (netns_)
        spdlog::info("verifiers run in a network namespace of their own");
    else
        spdlog::warn(
            "verifiers cannot have a network namespace here ({}): their internet "
            "sockets are refused by a seccomp filter instead",
            geteuid() == 0 ? "unshare refused" : "the service does not run as root");
    if (dropUser_)
        spdlog::info("verifiers run as the nobody user");
    else
        spdlog::warn(
            "verifiers run as the service's own user (not root): they can write "
            "where the service can");
    if (kAuditArch == 0) spdlog::warn("no seccomp filter for verifiers on this architecture");
    if (!kAddressSpaceLimit)
        spdlog::warn("sanitizer build: verifiers run without a memory limit");
}

VerifierSandbox::Result VerifierSandbox::Run(const std::string& program,
                                             const std::string& replayPath,
                                             const std::string& workDir,
                                             const std::atomic<bool>& cancel) const {
    Result result;
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> args = {program, "--verify", replayPath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (const char* name : kPassedOn)
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    sock_fprog filter{static_cast<unsigned short>(std::size(kFilter)),
                      const_cast<sock_filter*>(kFilter)};
    const bool netns = netns_, dropUser = dropUser_;
    const Limits limits = limits_;
    const int64_t cpuSeconds = std::max<int64_t>(1, limits.cpuSeconds);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.error = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0) {
        result.error = std::string("no /dev/null: ") + std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        result.error = std::string("cannot fork: ") + std::strerror(errno);
        close(out[0]);
        close(out[1]);
        close(devNull);
        return result;
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGCHLD, SIGHUP}) sigaction(s, &dfl, nullptr);
        if (dup2(devNull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0) _exit(124);
        if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
            for (int fd = 3; fd < 65536; ++fd) close(fd);
        if (chdir(workDir.c_str()) != 0) _exit(124);
        if (netns && unshare(CLONE_NEWNET) != 0) _exit(125);
        Limit(RLIMIT_CPU, cpuSeconds);
        if (kAddressSpaceLimit) Limit(RLIMIT_AS, limits.memoryBytes);
        Limit(RLIMIT_FSIZE, limits.fileBytes);
        Limit(RLIMIT_NOFILE, limits.openFiles);
        Limit(RLIMIT_CORE, 0);
        if (dropUser) {
            if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                setresuid(kNobody, kNobody, kNobody) != 0)
                _exit(126);
        }
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(126);
        if (kAuditArch != 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(devNull);
    result.started = true;

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(int64_t(limits.wallSeconds * 1000));
    auto msLeft = [&] {
        return int(std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                   .count()));
    };
    bool open = true;
    char buffer[4096];
    while (open) {
        pollfd p{out[0], POLLIN, 0};
        const int left = msLeft();
        if (left == 0 || cancel) break;
        const int rc = poll(&p, 1, std::min(left, 200));
        if (rc < 0 && errno != EINTR) break;
        if (rc <= 0) continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            open = false;
            break;
        }
        if (result.output.size() < kMaxOutput)
            result.output.append(buffer,
                                 std::min<size_t>(size_t(n), kMaxOutput - result.output.size()));
    }
    close(out[0]);
    // The output is closed (or the time is up): the process ends, or is ended. Its end is
    // seen before it is reaped, so that its group (whatever it left behind) still has its
    // number when it is killed.
    for (;;) {
        siginfo_t info{};
        const int rc = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (rc < 0 && errno != EINTR) break;
        if (rc == 0 && info.si_pid == pid) break;
        if (msLeft() == 0 || cancel) {
            result.timedOut = !cancel;
            result.cancelled = cancel;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);
    if (result.timedOut || result.cancelled) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result.timedOut && !result.cancelled) {
        if (WIFEXITED(status))
            result.exitStatus = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace zarvel::score
