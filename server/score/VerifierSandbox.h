#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace zarvel::score {

// Runs a verifier program on one replay, shut in: its own network namespace when one can
// be made (no address but a loopback that is down), else sockets to the internet families
// refused by a seccomp filter; the nobody user when the service runs as root, so nothing
// of the service's is writable; limits on CPU time, memory, file size and open files; an
// empty environment; only its standard streams open (input from /dev/null, output to the
// service); a wall-clock deadline, after which its process group is killed.
class VerifierSandbox {
public:
    struct Limits {
        double wallSeconds = 120;
        int64_t cpuSeconds = 60;
        int64_t memoryBytes = int64_t(2) << 30;
        int64_t fileBytes = int64_t(64) << 20;
        int64_t openFiles = 64;
    };
    struct Result {
        bool started = false;  // false: no process could be made (error says why)
        bool timedOut = false;
        bool cancelled = false;  // ended because the service stops
        int exitStatus = -1;     // when it exited
        int signal = 0;          // when a signal ended it
        std::string output;      // standard output and error, at most kMaxOutput bytes
        std::string error;
    };
    static constexpr size_t kMaxOutput = 64 * 1024;

    // Decides once what this machine allows and logs how verifiers will be shut in.
    explicit VerifierSandbox(Limits limits);

    // Runs `program --verify replayPath` in workDir (which the program may read); ends it
    // early once cancel is set.
    Result Run(const std::string& program, const std::string& replayPath,
               const std::string& workDir, const std::atomic<bool>& cancel) const;

    bool networkNamespace() const { return netns_; }
    bool dropsUser() const { return dropUser_; }

private:
    Limits limits_;
    bool netns_ = false;
    bool dropUser_ = false;
};

}  // namespace zarvel::score
