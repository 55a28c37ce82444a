#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zarvel {

// Sets the game up on the engine (settings, data directory, store, engine systems,
// scenes), runs it and prints what the command line asked for.
class GameRuntime {
public:
    struct Options {
        bool headless = false;
        std::string dataDir;
        std::string profile;
        std::string configFile;
        // Without a seed the random source starts from the clock and the device.
        unsigned long long seed = 1;
        bool seedGiven = false;
        double seconds = -1;
        long frames = -1;
        std::string screen;
        std::string inputFile;
        bool dumpState = false;
        bool dumpTree = false;
        std::string screenshot;
        std::string record;
        // A page container to show as soon as the menu is up (pages whose way in is not
        // in the game yet, for screenshots and scenarios).
        std::string showPage;
        bool verbose = false;
        // Replays: play one back (--replay) or check it (--verify).
        std::string replayFile, verifyFile;
        // --verify re-runs the game's logic alone unless asked to present its frames too.
        bool verifyPresented = false;
        // Headless frame times: 1/60 s, or another fixed time, or a list taken in turn.
        double frameTime = 1.0 / 60;
        std::vector<double> frameTimes;
        std::vector<std::pair<std::string, std::string>> overrides;
    };

    static void DeclareSettings();
    // Empty when s is a screen size WxH with each side from 64 to 8192, else why not.
    static std::string CheckScreen(const std::string& s);
    // Empty when name is a plain profile name, else why not.
    static std::string CheckProfile(const std::string& name);
    // Empty when the rooms setting is a comma-separated list of HOST:PORT, else why not.
    static std::string CheckRooms(const std::string& setting);
    // Empty when s is a frame time or a list of them (--frame-time), which it then sets.
    static std::string ParseFrameTimes(const std::string& s, Options& o);
    // Process exit status: 0 on a normal end, 1 on a start-up failure, 2 on bad input.
    static int Run(const Options& options);
};

}  // namespace zarvel
