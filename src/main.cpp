// The command line of the game: the window, or the headless runner that scenario tests
// and benchmarks drive.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "platform/app/Settings.h"
#include "scenes/GameRuntime.h"

int main(int argc, char** argv) {
    using zarvel::GameRuntime;
    using zarvel::platform::Settings;
    GameRuntime::DeclareSettings();

    GameRuntime::Options o;
    CLI::App app{"Zarvel: run through the city, dodge the trains, race a friend."};
    app.add_flag("--headless", o.headless, "no window and no sound, fixed frame time of 1/60 s");
    app.add_option("--data-dir", o.dataDir, "save data directory (default $XDG_DATA_HOME/zarvel)");
    // --data-dir and --screen are settings too; their flags are declared here.
    app.add_option("--profile", o.profile, "a separate player on the same machine");
    app.add_option("--config", o.configFile,
                   "settings file (default $XDG_CONFIG_HOME/zarvel/zarvel.toml)");
    app.add_option("--seed", o.seed, "seed of the random source");
    auto* seconds = app.add_option("--seconds", o.seconds, "stop after this many seconds");
    auto* frames = app.add_option("--frames", o.frames, "stop after this many frames");
    seconds->excludes(frames);
    app.add_option("--screen", o.screen, "screen size WxH in pixels")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            char x = 0;
            return std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w >= 64 &&
                           h >= 64 && w <= 8192 && h <= 8192
                       ? std::string()
                       : std::string("expected WxH, for example 540x960");
        });
    app.add_option("--input", o.inputFile, "scripted input, one event a line");
    app.add_flag("--dump-state", o.dumpState, "print the game state as JSON at the end");
    app.add_flag("--dump-tree", o.dumpTree, "print the path of every active object at the end");
    app.add_option("--screenshot", o.screenshot, "save the frame at the end as PNG, then exit");
    app.add_option("--show-page", o.showPage,
                   "show this page container once the menu is up, e.g. ContainHighScore");
    app.add_flag("-v,--verbose", o.verbose, "debug lines in the log");
    for (auto& e : Settings::All()) {
        if (e.key == "data-dir" || e.key == "screen") continue;
        app.add_option_function<std::string>(
               "--" + e.key,
               [key = e.key, &o](const std::string& v) { o.overrides.emplace_back(key, v); },
               e.help + " (default " + (e.defaultValue.empty() ? "none" : e.defaultValue) + ")")
            ->group("Settings");
    }
    CLI11_PARSE(app, argc, argv);

    return GameRuntime::Run(o);
}
