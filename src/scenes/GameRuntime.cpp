#include "scenes/GameRuntime.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>

#include "platform/app/Application.h"
#include "platform/app/HeadlessBackend.h"
#include "platform/app/SdlBackend.h"
#include "platform/app/Settings.h"
#include "platform/app/StateDump.h"
#include "platform/assets/GltfModel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/ModelMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextStats.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameBindings.h"
#include "scenes/GameScenes.h"
#include "scenes/ShellState.h"
#include "state/Modules.h"
#include "state/ModulesToJson.h"
#include "state/SaveLoadData.h"

namespace zarvel {

using namespace platform;

void GameRuntime::DeclareSettings() {
    Settings::Declare("score-url", Modules::kDefaultScoreServiceBase,
                      "base address of the score service");
    Settings::Declare("link-url", Modules::kDefaultLinkServiceBase,
                      "base address of the link service");
    Settings::Declare("privacy-url", "",
                      "privacy policy page; empty: /Others/PrivacyPolicy.php on the link service");
    Settings::Declare("geocode-url", "", "base address of the reverse-geocoding service");
    Settings::Declare("location", "", "device position as LAT,LON; empty: location off");
    Settings::Declare("rooms", "127.0.0.1:8651",
                      "room service addresses by region, comma-separated");
    Settings::Declare("ads-interstitial", "local-interstitial", "advert unit of interstitials");
    Settings::Declare("ads-rewarded", "local-rewarded", "advert unit of rewarded videos");
    Settings::Declare("ads-banner", "local-banner", "advert unit of banners");
    Settings::Declare("device-id", "",
                      "device identifier; empty: derived from the machine and user");
    Settings::Declare("cipher-default-key", SaveLoadData::kDefaultKey,
                      "key of values saved before the device key is known");
    Settings::Declare("screen", "540x960", "window size WxH");
    Settings::Declare("data-dir", "", "save data directory");
}

namespace {

bool ParseScreen(const std::string& s, int& w, int& h) {
    char x = 0;
    return std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w >= 64 && h >= 64 &&
           w <= 8192 && h <= 8192;
}

// Resolves and creates the data directory. Profiles are plain names so that a profile
// can never point outside the data directory.
std::string PrepareDataDir(const GameRuntime::Options& o, std::string& error) {
    std::string dir = Settings::Get("data-dir");
    if (dir.empty()) dir = Settings::DefaultDataDir();
    if (!o.profile.empty()) {
        static const std::regex kProfile("[A-Za-z0-9_-]{1,32}");
        if (!std::regex_match(o.profile, kProfile)) {
            error = "profile names use letters, digits, '-' and '_' (at most 32): " + o.profile;
            return {};
        }
        dir += "/profiles/" + o.profile;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the data directory " + dir + ": " + ec.message();
        return {};
    }
    return dir;
}

}  // namespace

int GameRuntime::Run(const Options& o) {
    if (auto err =
            Settings::LoadFile(o.configFile.empty() ? Settings::DefaultFile() : o.configFile);
        !err.empty()) {
        std::cerr << "zarvel: settings: " << err << "\n";
        return 2;
    }
    for (auto& [k, v] : o.overrides) Settings::Set(k, v);
    if (!o.dataDir.empty()) Settings::Set("data-dir", o.dataDir);
    if (!o.screen.empty()) Settings::Set("screen", o.screen);

    std::string error;
    std::string dataDir = PrepareDataDir(o, error);
    if (dataDir.empty()) {
        std::cerr << "zarvel: " << error << "\n";
        return 1;
    }
    Log::Init(dataDir + "/zarvel.log", o.verbose);

    int w = 540, h = 960;
    if (!ParseScreen(Settings::Get("screen"), w, h)) {
        std::cerr << "zarvel: screen must be WxH, for example 540x960\n";
        return 2;
    }
    Screen::width = w;
    Screen::height = h;
    Random::InitState(o.seed);

    if (auto err = Device::SetDeviceIdOverride(Settings::Get("device-id")); !err.empty()) {
        std::cerr << "zarvel: device-id: " << err << "\n";
        return 2;
    }
    if (auto err = SaveLoadData::SetDefaultKey(Settings::Get("cipher-default-key")); !err.empty()) {
        std::cerr << "zarvel: cipher-default-key: " << err << "\n";
        return 2;
    }
    Modules::ResetToDefaults();
    Modules::SetServiceBases(Settings::Get("score-url"), Settings::Get("link-url"));
    if (!Settings::Get("privacy-url").empty())
        Modules::linkPrivacyPolicy = Settings::Get("privacy-url");
    if (auto err = PlayerPrefs::Open(dataDir); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        return 1;
    }

    ScriptedInput script;
    ScriptedInput::screenCentreOf = [](GameObject* go) { return ScreenCentreOf(go); };
    if (!o.inputFile.empty()) {
        if (auto err = script.Load(o.inputFile); !err.empty()) {
            std::cerr << "zarvel: " << o.inputFile << ": " << err << "\n";
            return 2;
        }
    }

    // Headless runs are silent: no device is opened at all.
    AudioSystem::SetSoundEnabled(!o.headless);
    std::unique_ptr<Backend> backend;
    if (o.headless)
        backend = std::make_unique<HeadlessBackend>();
    else
        backend = std::make_unique<SdlBackend>();
    if (auto err = backend->Init(); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        PlayerPrefs::Close();
        return 1;
    }
    if (auto err = Renderer::Install(!o.headless); !err.empty()) {
        std::cerr << "zarvel: " << err << "\n";
        PlayerPrefs::Close();
        return 1;
    }
    // Every model copy gets the shared meshes of its model.
    SetModelNodeHook(ModelMeshes::AddRenderers);

    // Engine systems the game always has; drawing is added with the window.
    Engine::Get().AddSystem<PhysicsWorld>();
    StateDump::AddSection("Modules", [] { return ModulesToJson(); });
    StateDump::AddSection("textStats", [] {
        return nlohmann::json{{"notdef", TextStats::notdefCount()}};
    });
    GameBindings::Install();
    ShellState::Install(o.headless);
    GameScenes::RegisterAll();
    SceneManager::LoadScene(GameScenes::kLoading);

    Application app(std::move(backend));
    Device::SetQuitHandler([&app] { app.Quit(); });
    std::string scriptError;
    std::string showPage = o.showPage;
    app.beforeFrame = [&] {
        if (auto err = script.Apply(Time::unscaledTime); !err.empty()) {
            scriptError = err;
            app.Quit();
        }
        if (!showPage.empty() && ShellState::MenuIsUp()) {
            if (!ShellState::ShowPage(showPage))
                Log::Get().warn("--show-page {}: no such page", showPage);
            showPage.clear();
        }
    };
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
    if (!o.screenshot.empty()) {
        std::string err;
        if (!SaveScreenshot(o.screenshot, &err)) {
            std::cerr << "zarvel: screenshot: " << err << "\n";
            status = 1;
        }
    }
    if (o.dumpTree)
        for (auto& path : StateDump::ActiveTree()) std::cout << path << "\n";
    if (o.dumpState) std::cout << StateDump::Build().dump(2) << "\n";
    Engine::Shutdown();
    PlayerPrefs::Close();
    return status;
}

}  // namespace zarvel
