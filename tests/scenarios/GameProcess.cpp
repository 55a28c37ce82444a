#include "GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

nlohmann::json GameRun::State() const {
    // Parsing runs from the first brace that ends its line to the end of the output. Without such
    // a brace the result is null; text that does not parse gives a discarded value instead of an
    // exception.
    auto start = out.find("{\n");
    if (start == std::string::npos) return nlohmann::json();
    return nlohmann::json::parse(out.substr(start), nullptr, false);
}

namespace {

// This process's environment with the changes applied, as posix_spawn wants it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    for (const auto& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        // Matching on the name plus "=" keeps longer names: changing "HOME" leaves "HOMEPAGE=x"
        // alone. A bare name equals the whole change, so it is removed here and not added back;
        // "NAME=" sets an empty value.
        std::erase_if(vars, [&](const std::string& v) { return v.starts_with(name + "="); });
        if (change.size() > name.size()) vars.push_back(change);
    }
    return vars;
}

GameRun Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env,
              bool seeded);

}  // namespace

GameRun RunGame(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> command{ZARVEL_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(command, env);
}

GameRun RunGameUnseeded(const std::vector<std::string>& args) {
    std::vector<std::string> command{ZARVEL_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    return Spawn(command, {}, false);
}

GameRun RunProgram(const std::vector<std::string>& command, const std::vector<std::string>& env) {
    return Spawn(command, env, true);
}

namespace {

GameRun Spawn(const std::vector<std::string>& command, const std::vector<std::string>& env,
              bool seeded) {
    std::vector<std::string> all = command;
    // Unseeded, the game draws from the clock; a scenario wants the same run every time.
    const bool isGame = std::find(all.begin(), all.end(), ZARVEL_BINARY) != all.end();
    if (seeded && isGame && std::find(all.begin(), all.end(), "--seed") == all.end())
        all.insert(all.end(), {"--seed", "1"});
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto vars = ChildEnvironment(env);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    GameRun run;
    // Close-on-exec, so a game started from another thread does not hold these pipes open.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&fa, outPipe[0]);
    posix_spawn_file_actions_addclose(&fa, errPipe[0]);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return run;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    char buf[65536];
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

std::vector<std::string> ScriptedRunArgs(const std::string& dataDir, const std::string& device,
                                         double seconds, const std::string& inputFile) {
    return {"--headless",
            "--data-dir",
            dataDir,
            "--device-id",
            device,
            "--seconds",
            std::to_string(seconds),
            "--input",
            inputFile,
            "--dump-state"};
}
