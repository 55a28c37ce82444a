#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/TempDir.h"

// Runs the game binary headless in a child process and collects what it prints.
struct GameRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
    nlohmann::json State() const;  // the --dump-state object (the last JSON object printed)
};

// env adjusts the child's environment: "NAME=value" sets a variable, a bare "NAME" removes it.
// A game given no --seed is run with seed 1, so that scenarios stay repeatable.
GameRun RunGame(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// Any command, looked up on PATH, the same way (the game under xvfb-run, say).
GameRun RunProgram(const std::vector<std::string>& command,
                   const std::vector<std::string>& env = {});
// The game exactly as a player starts it: without --seed its draws are its own.
GameRun RunGameUnseeded(const std::vector<std::string>& args);

using zarvel::test::TempDir;

// The arguments of a scripted headless run on a data directory as one device, its state
// dumped at the end; callers add their own flags after these.
std::vector<std::string> ScriptedRunArgs(const std::string& dataDir, const std::string& device,
                                         double seconds, const std::string& inputFile);
