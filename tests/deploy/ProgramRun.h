#pragma once
#include <string>
#include <vector>

namespace zarvel::deploy::test {

// A program run to its end with no input: its exit status (-1 when it could not run or
// died of a signal) and what it wrote to standard output and to standard error.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;

    static ProgramRun Of(const std::vector<std::string>& argv);
    // The full path of a program on PATH (or in /usr/sbin), empty when there is none.
    static std::string Find(const std::string& name);
};

}  // namespace zarvel::deploy::test
