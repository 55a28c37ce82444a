// The command line of the game: the window, or the headless runner that scenario tests
// and benchmarks drive.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "lang/AllLanguages.h"
#include "platform/app/Settings.h"
#include "scenes/GameRuntime.h"

namespace {
bool PositiveNumber(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v) && v > 0;
}
}  // namespace

int main(int argc, char** argv) {
    using zarvel::GameRuntime;
    using zarvel::platform::Settings;
    GameRuntime::DeclareSettings();

    GameRuntime::Options o;
    CLI::App app{"Zarvel: run through the city, dodge the trains, race a friend."};
    app.add_flag("--headless", o.headless,
                 "no window and no sound, fixed frame time of 1/60 s; stops after 10 s of "
                 "game time unless --seconds or --frames says otherwise");
    app.add_option("--data-dir", o.dataDir, "save data directory (default $XDG_DATA_HOME/zarvel)");
    // --data-dir and --screen are settings too; their flags are declared here.
    app.add_option("--profile", o.profile, "a separate player on the same machine")
        ->check([](const std::string& s) { return GameRuntime::CheckProfile(s); });
    app.add_option("--config", o.configFile,
                   "settings file (default $XDG_CONFIG_HOME/zarvel/zarvel.toml)");
    auto* seed =
        app.add_option("--seed", o.seed,
                       "seed of the random source: the same seed, input and data give the same run "
                       "(default: from the clock and the device)");
    // CLI11's own range check prints the largest double in full.
    auto* seconds =
        app.add_option("--seconds", o.seconds, "stop after this many seconds")
            ->check([](const std::string& s) {
                return PositiveNumber(s) ? std::string() : "must be a positive number of seconds";
            });
    auto* frames = app.add_option("--frames", o.frames, "stop after this many frames")
                       ->check([](const std::string& s) {
                           return PositiveNumber(s) && s.find_first_not_of("0123456789") ==
                                                           std::string::npos
                                      ? std::string()
                                      : "must be a positive whole number of frames";
                       });
    seconds->excludes(frames);
    app.add_option("--screen", o.screen, "screen size WxH in pixels, each side 64 to 8192")
        ->check([](const std::string& s) { return GameRuntime::CheckScreen(s); });
    app.add_option("--input", o.inputFile, "scripted input, one event a line");
    app.add_flag("--dump-state", o.dumpState, "print the game state as JSON at the end");
    app.add_flag("--dump-tree", o.dumpTree, "print the path of every active object at the end");
    app.add_option("--screenshot", o.screenshot,
                   "save the last frame as PNG when the run ends (headless runs draw offscreen)");
    app.add_option("--record", o.record,
                   "record the run to this MP4 file (H.264, 30 frames a second; headless runs "
                   "draw offscreen)");
    app.add_option("--show-page", o.showPage,
                   "show this page container once the menu is up, e.g. ContainHighScore");
    auto* replayOpt = app.add_option("--replay", o.replayFile,
                                     "play a replay back (in the window, or with --headless)");
    auto* verifyOpt = app.add_option(
        "--verify", o.verifyFile,
        "re-run a replay headless and say whether its run ends as recorded (exit 0 when it "
        "matches, 1 when not, 2 for a bad file)");
    replayOpt->excludes(verifyOpt);
    app.add_flag("--present", o.verifyPresented,
                 "with --verify: also build the interface and mix the sound of every frame, as "
                 "a played session does (slower; the run is the same)")
        ->needs(verifyOpt);
    app.add_option_function<std::string>(
           "--frame-time",
           [&o](const std::string& v) {
               if (auto err = GameRuntime::ParseFrameTimes(v, o); !err.empty())
                   throw CLI::ValidationError("--frame-time", err);
           },
           "headless frame time in seconds or as 1/N, or a comma-separated list taken in turn "
           "(an uneven clock); default 1/60")
        ->check([](const std::string& v) {
            GameRuntime::Options scratch;
            return GameRuntime::ParseFrameTimes(v, scratch);
        });
    app.add_flag("-v,--verbose", o.verbose, "debug lines in the log");
    bool dumpTexts = false;
    app.add_flag("--dump-texts", dumpTexts,
                 "print every shown text with its eleven translations as JSON, then exit");
    for (auto& e : Settings::All()) {
        if (e.key == "data-dir" || e.key == "screen") continue;
        if (e.key == "autoplay" || e.key == "race") {
            // A plain switch on the command line; the settings file takes true or false.
            app.add_flag_function(
                   "--" + e.key,
                   [&o, key = e.key](std::int64_t) { o.overrides.emplace_back(key, "true"); },
                   e.help)
                ->group("Settings");
            continue;
        }
        app.add_option_function<std::string>(
               "--" + e.key,
               [key = e.key, &o](const std::string& v) { o.overrides.emplace_back(key, v); },
               e.help + " (default " + (e.defaultValue.empty() ? "none" : e.defaultValue) + ")")
            ->group("Settings");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; every malformed command line ends with status 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    o.seedGiven = seed->count() > 0;
    if (const auto& err = zarvel::AllLanguages::LoadError(); !err.empty()) {
        std::cerr << "zarvel: texts: " << err << "\n";
        return 1;
    }
    if (dumpTexts) {
        std::cout << zarvel::AllLanguages::DumpTexts() << "\n";
        return 0;
    }
    return GameRuntime::Run(o);
}
