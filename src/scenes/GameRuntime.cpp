#include "scenes/GameRuntime.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "online/MessageNetwork.h"
#include "platform/app/Application.h"
#include "platform/app/DataDirLock.h"
#include "platform/app/HeadlessBackend.h"
#include "platform/app/SdlBackend.h"
#include "platform/core/Allocator.h"
#include "platform/app/Settings.h"
#include "platform/app/StateDump.h"
#include "platform/assets/GltfModel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/device/LocationService.h"
#include "platform/http/HttpClient.h"
#include "platform/input/ScriptedInput.h"
#include "platform/notify/Notifications.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/recording/ScreenRecorder.h"
#include "platform/render/ModelMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextStats.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "online/AvatarPictures.h"
#include "online/ScoreRequests.h"
#include "run/PageMainGame.h"
#include "scenes/AdvertsBuilder.h"
#include "scenes/FriendsPages.h"
#include "scenes/GameBindings.h"
#include "scenes/GameScenes.h"
#include "scenes/LayoutCheck.h"
#include "scenes/ReplaySession.h"
#include "scenes/ShellState.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"
#include "state/ModulesToJson.h"
#include "startup/StartupTiming.h"
#include "state/SaveLoadData.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

using namespace platform;

void GameRuntime::DeclareSettings() {
    Settings::Declare("score-url", Modules::kDefaultScoreServiceBase,
                      "base address of the score service");
    Settings::Declare("link-url", Modules::kDefaultLinkServiceBase,
                      "base address of the link service");
    Settings::Declare("graph", "http://127.0.0.1:8780/graph",
                      "address of the friends service (the social network's graph)");
    Settings::Declare("avatar-hosts", "",
                      "hosts (or host:port) whose avatar pictures are fetched, comma-separated; "
                      "empty: the score and friends services and graph.facebook.com");
    Settings::Declare("privacy-url", "",
                      "privacy policy page; empty: /Others/PrivacyPolicy.php on the link service");
    Settings::Declare("geocode-url", "",
                      "base address of the reverse-geocoding service; empty: the score service");
    Settings::Declare("location", "", "device position as LAT,LON; empty: location off");
    Settings::Declare("rooms", "127.0.0.1:8781",
                      "room service addresses by region, comma-separated");
    Settings::Declare("ads-interstitial", "local-interstitial", "advert unit of interstitials");
    Settings::Declare("ads-rewarded", "local-rewarded", "advert unit of rewarded videos");
    Settings::Declare("ads-banner", "local-banner", "advert unit of banners");
    Settings::Declare("ads-native", "local-native", "advert unit of native adverts");
    Settings::Declare("ads", "local",
                      "advertising: local (the game's own house adverts) or none (no adverts)");
    Settings::Declare("device-id", "",
                      "device identifier; empty: derived from the machine and user");
    Settings::Declare("cipher-default-key", SaveLoadData::kDefaultKey,
                      "key of values saved before the device key is known");
    Settings::Declare("screen", "540x960", "window size WxH");
    Settings::Declare("data-dir", "", "save data directory");
    Settings::Declare("http-connect-timeout", "10", "seconds to reach a web service");
    Settings::Declare("http-timeout", "60", "seconds a web request may take; 0: no limit");
    Settings::DeclareChoice("notifications", "auto", {"auto", "systemd", "file"},
                            "reminders through systemd user timers or a file: auto, systemd, file");
    Settings::DeclareChoice("race", "false", {"true", "false"},
                            "true: the game opens the quick match as soon as the menu shows");
    Settings::DeclareChoice("realtime", "false", {"true", "false"},
                            "true: a headless run's frames follow the wall clock, as a race's do");
    Settings::DeclareChoice("race-start", "quick", {"quick", "lobby"},
                            "what race = true opens: quick (the quick match) or lobby (the lobby)");
    Settings::DeclareChoice("autoplay", "false", {"true", "false"},
                            "true: the game plays itself by the player's gestures (soaks, demos)");
}

namespace {

constexpr int kMinScreen = 64, kMaxScreen = 8192;

bool ParseScreen(const std::string& s, int& w, int& h) {
    char x = 0;
    int used = 0;
    return std::sscanf(s.c_str(), "%d%c%d%n", &w, &x, &h, &used) == 3 && x == 'x' &&
           used == int(s.size()) && w >= kMinScreen && h >= kMinScreen && w <= kMaxScreen &&
           h <= kMaxScreen;
}

// Resolves and creates the data directory; the profile name was checked with the command
// line.
std::string PrepareDataDir(const GameRuntime::Options& o, std::string& error) {
    std::string dir = Settings::Get("data-dir");
    if (dir.empty()) dir = Settings::DefaultDataDir();
    if (!o.profile.empty()) dir += "/profiles/" + o.profile;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the data directory " + dir + ": " + ec.message();
        return {};
    }
    return dir;
}

// A script's settle: waits in real time (at most ten seconds) until every request in flight
// has been answered and its completion has run, so a headless run sees a server's replies
// at the same moment of the run however fast its frames go.
void SettleNetwork() {
    auto* http = HttpClient::Current();
    if (!http) return;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    http->Poll();
    while (http->activeCount() > 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        http->Poll();
    }
    if (http->activeCount() > 0)
        Log::Get().warn("settle: {} requests still unanswered after 10 s", http->activeCount());
}

}  // namespace

// Profiles are plain names so that a profile can never point outside the data directory.
std::string GameRuntime::CheckProfile(const std::string& name) {
    static const std::regex kProfile("[A-Za-z0-9_-]{1,32}");
    if (std::regex_match(name, kProfile)) return {};
    return "profile names use letters, digits, '-' and '_' (at most 32), not '" + name + "'";
}

// Each room service address is HOST:PORT, the port from 1 to 65535.
std::string GameRuntime::CheckRooms(const std::string& setting) {
    static const std::regex kAddress(R"(\s*([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\]):([0-9]{1,5})\s*)");
    std::stringstream in(setting);
    int count = 0;
    for (std::string item; std::getline(in, item, ',');) {
        std::smatch m;
        if (!std::regex_match(item, m, kAddress) || std::stoi(m[2].str()) < 1 ||
            std::stoi(m[2].str()) > 65535)
            return "rooms: '" + item + "' is not HOST:PORT, for example 127.0.0.1:8781";
        ++count;
    }
    if (count == 0) return "rooms: at least one HOST:PORT address, for example 127.0.0.1:8781";
    return {};
}

std::string GameRuntime::ParseFrameTimes(const std::string& s, Options& o) {
    constexpr size_t kMaxTimes = 1000;
    constexpr double kShortest = 0.001, kLongest = 0.25;
    std::vector<double> times;
    double single = 0;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');) {
        double t = 0;
        int used = 0;
        unsigned fps = 0;
        if (std::sscanf(item.c_str(), "1/%u%n", &fps, &used) == 1 && used == int(item.size()) &&
            fps > 0) {
            t = 1.0 / fps;
        } else if (std::sscanf(item.c_str(), "%lf%n", &t, &used) != 1 ||
                   used != int(item.size())) {
            return "frame time '" + item + "' is not seconds (0.0167) or 1/N (1/60)";
        }
        if (!(t >= kShortest && t <= kLongest))
            return "frame time '" + item + "' must be from 0.001 to 0.25 s";
        if (times.size() >= kMaxTimes) return "at most 1000 frame times";
        if (times.empty() && fps > 0) single = t;
        times.push_back(t);
    }
    if (times.empty()) return "frame time: at least one, for example 1/60";
    if (times.size() == 1 && single > 0) {
        o.frameTime = single;  // a whole number of frames a second, kept exact
        o.frameTimes.clear();
    } else {
        o.frameTimes = times;
    }
    return {};
}

std::string GameRuntime::CheckScreen(const std::string& s) {
    int w = 0, h = 0;
    if (ParseScreen(s, w, h)) return {};
    return "screen '" + s + "' must be WxH with each side from " + std::to_string(kMinScreen) +
           " to " + std::to_string(kMaxScreen) + " pixels, for example 540x960";
}

int GameRuntime::Run(const Options& options) {
    Allocator::Configure();
    Options o = options;
    // The default file may be absent; a file named on the command line must exist.
    if (!o.configFile.empty() && !std::filesystem::is_regular_file(o.configFile)) {
        std::cerr << "zarvel: settings: no such file " << o.configFile << "\n";
        return 2;
    }
    if (auto err =
            Settings::LoadFile(o.configFile.empty() ? Settings::DefaultFile() : o.configFile);
        !err.empty()) {
        std::cerr << "zarvel: settings: " << err << "\n";
        return 2;
    }
    for (auto& [k, v] : o.overrides)
        if (auto err = Settings::Set(k, v); !err.empty()) {
            std::cerr << "zarvel: " << err << "\n";
            return 2;
        }
    if (auto err = CheckRooms(Settings::Get("rooms")); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        return 2;
    }
    if (!o.showPage.empty() && !ShellState::IsShowablePage(o.showPage)) {
        std::cerr << "zarvel: --show-page: no page named '" << o.showPage << "' (one of "
                  << ShellState::ShowablePages() << ")\n";
        return 2;
    }
    // Replays: --replay and --verify take the session over; every other session records.
    ReplaySession replay;
    if (int refused = replay.Prepare(o); refused >= 0) return refused;
    if (!o.dataDir.empty()) Settings::Set("data-dir", o.dataDir);
    if (!o.screen.empty()) Settings::Set("screen", o.screen);

    std::string error;
    std::string dataDir = PrepareDataDir(o, error);
    if (dataDir.empty()) {
        std::cerr << "zarvel: " << error << "\n";
        return 1;
    }
    // Before anything is read or written there, the log included.
    DataDirLock lock;
    if (auto err = lock.Acquire(dataDir); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        return 1;
    }
    Log::Init(dataDir + "/zarvel.log", o.verbose);

    int w = 540, h = 960;
    if (!ParseScreen(Settings::Get("screen"), w, h)) {
        std::cerr << "zarvel: " << CheckScreen(Settings::Get("screen")) << "\n";
        return 2;
    }
    Screen::width = w;
    Screen::height = h;

    if (!LocationService::Configure(Settings::Get("location"))) {
        std::cerr << "zarvel: location must be LAT,LON in degrees, for example 48.85,2.35\n";
        return 2;
    }
    if (std::string err = AdvertsBuilder::CheckProvider(); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        return 2;
    }
    if (auto err = Device::SetDeviceIdOverride(Settings::Get("device-id")); !err.empty()) {
        std::cerr << "zarvel: device-id: " << err << "\n";
        return 2;
    }
    // A given seed makes a run repeatable; otherwise every launch draws its own values. The
    // seed drawn is the session's seed from here on, so its replay starts from the same one.
    if (!o.seedGiven) {
        o.seed = Random::SeedFromClockAndDevice(Device::UniqueIdentifier());
        o.seedGiven = true;
    }
    Random::InitState(o.seed);
    if (auto err = SaveLoadData::SetDefaultKey(Settings::Get("cipher-default-key")); !err.empty()) {
        std::cerr << "zarvel: cipher-default-key: " << err << "\n";
        return 2;
    }
    Modules::ResetToDefaults();
    Modules::SetServiceBases(Settings::Get("score-url"), Settings::Get("link-url"));
    {
        std::vector<std::string> hosts;
        std::stringstream list(Settings::Get("avatar-hosts"));
        for (std::string host; std::getline(list, host, ',');)
            if (!host.empty()) hosts.push_back(host);
        AvatarPictures::SetAllowedHosts(std::move(hosts), Settings::Get("graph"));
    }
    Notifications::Backend reminders;
    if (!Notifications::ParseBackend(Settings::Get("notifications"), &reminders)) {
        std::cerr << "zarvel: notifications must be auto, systemd or file\n";
        return 2;
    }
    int connectTimeout = Settings::GetInt("http-connect-timeout", -1);
    int totalTimeout = Settings::GetInt("http-timeout", -1);
    if (connectTimeout <= 0 || totalTimeout < 0) {
        std::cerr << "zarvel: http-connect-timeout and http-timeout are whole seconds\n";
        return 2;
    }
    if (!Settings::Get("privacy-url").empty())
        Modules::linkPrivacyPolicy = Settings::Get("privacy-url");
    if (auto err = PlayerPrefs::Open(dataDir); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        return 1;
    }
    replay.StoreOpened(dataDir, o);
    // The score post brings the best run's replay from the folder the session saves to.
    ScoreRequests::SetReplayFolder(dataDir + "/replays");
    // Headless runs never reach the desktop, as they make no sound.
    Notifications::Open(dataDir, reminders, !o.headless);

    StartupTiming::Mark("store");
    ScriptedInput script;
    if (!o.inputFile.empty()) {
        if (auto err = script.Load(o.inputFile); !err.empty()) {
            std::cerr << "zarvel: " << o.inputFile << ": " << err << "\n";
            return 2;
        }
    }

    // Headless runs are silent: no sound card is opened (the sound is still mixed, for a
    // recording). They draw only when a picture of the frame is asked for.
    AudioSystem::SetSoundEnabled(!o.headless);
    const bool draws = !o.headless || !o.screenshot.empty() || !o.record.empty();
    std::unique_ptr<Backend> backend;
    if (o.headless)
        backend = std::make_unique<HeadlessBackend>(HeadlessBackend::Options{
            o.frameTime, draws,
            Settings::Get("race") == "true" || Settings::Get("realtime") == "true",
            o.frameTimes});
    else
        backend = std::make_unique<SdlBackend>();
    if (auto err = backend->Init(); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        PlayerPrefs::Close();
        return 1;
    }
    StartupTiming::Mark("window");
    if (auto err = Renderer::Install(draws); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        PlayerPrefs::Close();
        return 1;
    }
    // Recording is possible in every run, the record button's too; it costs nothing until
    // it starts. A headless run that draws nothing films the null renderer's pictures.
    ScreenRecorder::Install().realTime = !o.headless;
    if (!o.record.empty()) {
        // A headless run is not in real time: every frame is waited for.
        if (auto err = ScreenRecorder::Install().Start(o.record, true, 30, o.headless);
            !err.empty()) {
            std::cerr << "zarvel: record: " << err << "\n";
            PlayerPrefs::Close();
            return 1;
        }
    }
    // Every model copy gets the shared meshes of its model.
    SetModelNodeHook(ModelMeshes::AddRenderers);

    // Engine systems the game always has; drawing is added with the window.
    Engine::Get().AddSystem<PhysicsWorld>();
    Engine::Get().AddSystem<HttpClient>().SetDefaultTimeouts(connectTimeout, totalTimeout);
    StateDump::AddSection("Modules", [] { return ModulesToJson(); });
    StateDump::AddSection("notifications", [] { return Notifications::Get().ToJson(); });
    StateDump::AddSection("textStats", [] {
        // Every shown text that needs more room than its box gives, by path.
        nlohmann::json overflow = nlohmann::json::array();
        for (Canvas* canvas : Canvas::Active())
            canvas->Walk([&](const Canvas::Node& node) {
                auto* text = node.object->GetComponent<Text>();
                if (!text || !text->enabled() || !text->Overflows()) return;
                std::string path;
                for (Transform* t = &node.object->transform(); t; t = t->parent())
                    path = "/" + t->gameObject()->name() + path;
                overflow.push_back(path);
            });
        return nlohmann::json{{"notdef", TextStats::notdefCount()}, {"overflow", overflow}};
    });
    // What the shown interface would look broken by: overlaps, blank pictures, faint words.
    StateDump::AddSection("layout", [] { return LayoutCheck::ToJson(); });
    GameBindings::Install();
    AdvertsBuilder::Build();
    FriendsPages::Install(Settings::Get("graph"), dataDir);
    ShellState::Install(o.headless);
    GameScenes::RegisterAll();
    StartupTiming::Mark("loading-scene");
    SceneManager::LoadScene(GameScenes::kLoading);

    Application app(std::move(backend));
    Device::SetQuitHandler([&app] { app.Quit(); });
    std::string scriptError;
    std::string showPage = o.showPage;
    bool openRace = Settings::Get("race") == "true";
    bool menuShown = false;
    app.beforeFrame = [&] {
        if (auto err = script.Apply(Time::unscaledTime); !err.empty()) {
            scriptError = err;
            app.Quit();
        }
        if (script.TakeSettle()) SettleNetwork();
        if (!menuShown && ShellState::MenuIsUp()) {
            menuShown = true;
            StartupTiming::MenuShown();
            // Loading is over: what it freed goes back.
            Allocator::ReleaseFree();
        }
        if (!showPage.empty() && ShellState::MenuIsUp()) {
            if (!ShellState::ShowPage(showPage))
                Log::Get().warn("--show-page {}: no such page", showPage);
            showPage.clear();
        }
        if (openRace && ShellState::MenuIsUp()) {
            // As if the player pressed the menu's online button.
            openRace = false;
            auto* page = PageMainGame::Current();
            auto* menu = page ? dynamic_cast<PageMainMenu*>(page->menuSide) : nullptr;
            auto* lobby = menu && menu->networkBox
                              ? menu->networkBox->GetComponent<MessageNetwork>()
                              : nullptr;
            if (Settings::Get("race-start") == "lobby" && lobby) {
                // As if ROOMS was pressed in the quick match.
                DeactiveMessageBox::OpenBox(lobby->gameObject());
                lobby->CallStart();
            } else if (menu) {
                menu->ButtonOnlineClick();
            }
        }
    };
    replay.Attach(app);
    Application::Limits limits;
    limits.frames = o.frames;
    limits.seconds = o.seconds;
    if (limits.frames < 0 && limits.seconds < 0 && o.headless) limits.seconds = 10;
    app.Run(limits);
    Device::SetQuitHandler(nullptr);
    if (!scriptError.empty()) {
        std::cerr << "zarvel: " << o.inputFile << ": " << scriptError << "\n";
        Engine::Shutdown();
        PlayerPrefs::Close();
        return 2;
    }

    int status = 0;
    auto* recorder = ScreenRecorder::Current();
    if (recorder && !o.record.empty()) {
        for (const auto& done : recorder->StopAndWait())
            if (!done.ok()) {
                std::cerr << "zarvel: record: " << done.error << "\n";
                status = 1;
            }
    } else if (recorder) {
        // The record button's videos stopped during the run are written before the state
        // is dumped; one still running is finished after it (below).
        recorder->WaitStopped();
    }
    if (!o.screenshot.empty()) {
        std::string err;
        if (!SaveScreenshot(o.screenshot, &err)) {
            std::cerr << "zarvel: screenshot: " << err << "\n";
            status = 1;
        }
    }
    status = replay.Finish(status);
    if (o.dumpTree)
        for (auto& path : StateDump::ActiveTree()) std::cout << path << "\n";
    if (o.dumpState) std::cout << StateDump::Build().dump(2) << "\n";
    // A video the player left running when the game ended is completed, not lost.
    if (recorder && o.record.empty()) recorder->StopAndWait();
    Engine::Shutdown();
    PlayerPrefs::Close();
    return status;
}

}  // namespace zarvel
