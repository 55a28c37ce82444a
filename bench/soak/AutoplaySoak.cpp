// An hour of game time played by the autoplay player, headless, with keys for revives:
// prints the scene's object count each minute and the process's resident memory, and fails
// when either keeps growing. Not part of make test: `cmake --build build --target soak`.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/PlayerPrefs.h"
#include "scenes/GameRuntime.h"
#include "state/SaveLoadData.h"

namespace {

namespace fs = std::filesystem;

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

zarvel::GameRuntime::Options Options(const fs::path& dir, double seconds) {
    zarvel::GameRuntime::Options o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.configFile = (dir / "none.toml").string();
    o.seconds = seconds;
    o.overrides = {{"autoplay", "true"}, {"device-id", "Soak1"}};
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 60;
    const fs::path dir = fs::temp_directory_path() / "zarvel-soak";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // An empty settings file of its own: the player's settings never change a soak.
    std::ofstream(dir / "none.toml").flush();
    zarvel::GameRuntime::DeclareSettings();
    // A first launch makes the store; then a player past the guide with keys to revive.
    zarvel::GameRuntime::Run(Options(dir, 1));
    if (zarvel::platform::PlayerPrefs::Open((dir / "data").string()).empty()) {
        zarvel::SaveLoadData::khoaBiMat = "Soak1";
        zarvel::SaveLoadData::SaveData("SaveGameGuide", "NO", true);
        zarvel::SaveLoadData::SaveData("SaveKey", "100000", true);
        zarvel::platform::PlayerPrefs::Close();
    }

    std::atomic<bool> done{false};
    std::vector<long> rss;
    std::thread sampler([&] {
        while (!done) {
            rss.push_back(ResidentKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    const int status = zarvel::GameRuntime::Run(Options(dir, minutes * 60));
    done = true;
    sampler.join();

    std::ifstream log(dir / "data" / "zarvel.log");
    const std::regex stats(
        R"(autoplay stats: minute (\d+), objects (\d+), behaviours (\d+), runs (\d+), crashes (\d+), revives (\d+))");
    std::vector<long> objects;
    std::string line, last;
    for (std::smatch m; std::getline(log, line);)
        if (std::regex_search(line, m, stats)) {
            objects.push_back(std::stol(m[2]));
            last = m[0];
        }
    std::cout << "status " << status << "; " << last << "\n";
    if (objects.size() < 4 || rss.size() < 4) {
        std::cout << "too short to judge\n";
        return 1;
    }
    auto half = [](const std::vector<long>& v, bool second) {
        long peak = 0;
        const size_t mid = v.size() / 2;
        for (size_t i = second ? mid : 1; i < (second ? v.size() : mid); ++i)
            peak = std::max(peak, v[i]);
        return peak;
    };
    const long o1 = half(objects, false), o2 = half(objects, true);
    const long r1 = half(rss, false), r2 = half(rss, true);
    std::printf("objects: peak %ld in the first half, %ld in the second\n", o1, o2);
    std::printf("resident memory: peak %ld KiB in the first half, %ld KiB in the second\n", r1, r2);
    const bool flat = o2 <= o1 + o1 / 20 + 50 && r2 <= r1 + r1 / 20 + 8192;
    std::cout << (flat ? "flat" : "GROWING") << "\n";
    return status == 0 && flat ? 0 : 1;
}
