#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Runs the game binary headless in a child process and collects what it prints.
struct GameRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
    nlohmann::json State() const;  // the --dump-state object (the last JSON object printed)
};

// env adjusts the child's environment: "NAME=value" sets a variable, a bare "NAME" removes it.
GameRun RunGame(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// Any command, looked up on PATH, the same way (the game under xvfb-run, say).
GameRun RunProgram(const std::vector<std::string>& command,
                   const std::vector<std::string>& env = {});

// A fresh, empty data directory removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};
