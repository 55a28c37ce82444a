// The main of every test binary: sets the environment its CMake entry asks for (sound off,
// display drivers, folders), turns on strict checking of handles, then runs GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// By path: the server tests do not see the game's sources as an include folder.
#include "../../src/platform/core/LiveSlots.h"

int main(int argc, char** argv) {
    std::string env = ZARVEL_TEST_ENV;
    size_t start = 0;
    while (start < env.size()) {
        size_t end = env.find('|', start);
        if (end == std::string::npos) end = env.size();
        std::string pair = env.substr(start, end - start);
        if (auto eq = pair.find('='); eq != std::string::npos)
            setenv(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), 1);
        start = end + 1;
    }
    // A handle used after its object was destroyed fails the test that did it.
    zarvel::platform::LiveSlots::failureHook = [](const std::string& message) {
        ADD_FAILURE() << message;
    };
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
