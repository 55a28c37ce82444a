#pragma once
#include <string>
#include <vector>

namespace zarvel::platform {

// Runs a program with an argument vector, never through a shell, so no argument is ever
// read as shell syntax.
class Subprocess {
public:
    // Waits at most timeoutSeconds; the program is killed after that. Returns its exit
    // status, or -1 when it could not start, was killed or timed out. *output (when given)
    // receives up to 64 KiB of its standard output; standard input is empty and standard
    // error is dropped.
    static int Run(const std::vector<std::string>& argv, double timeoutSeconds,
                   std::string* output = nullptr);
    // The full path of a program on PATH, or "" when there is none.
    static std::string FindProgram(const std::string& name);
};

}  // namespace zarvel::platform
