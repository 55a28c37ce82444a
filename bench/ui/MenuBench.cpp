// The menu of the real game, headless (no drawing): a frame with the counters popping, the
// idle sky drifting and every menu behaviour running; and a language change that re-applies
// every text of the menu, the settings and the pause dialog and lays them out again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchMode.h"
#include "lang/AllLanguages.h"
#include "platform/app/Settings.h"
#include "platform/assets/GltfModel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/ModelMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "scenes/GameBindings.h"
#include "scenes/GameRuntime.h"
#include "scenes/GameScenes.h"
#include "state/Modules.h"
#include "ui/MessageListLanguage.h"
#include "ui/MessagePauseGame.h"
#include "ui/MessageSetting.h"
#include "ui/PageMainMenu.h"

using namespace zarvel;
using namespace zarvel::platform;

namespace {

namespace fs = std::filesystem;

void Frame() {
    Input::BeginFrame();
    Engine::Get().Frame(1.0 / 60);
}

// The game up to its menu, in this process.
void BootToMenu(const fs::path& dir) {
    static bool declared = false;
    if (!declared) GameRuntime::DeclareSettings();
    declared = true;
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log::Init((dir / "zarvel.log").string(), false);
    Screen::width = 540;
    Screen::height = 960;
    Random::InitState(1);
    Modules::ResetToDefaults();
    PlayerPrefs::Open(dir.string());
    AudioSystem::SetSoundEnabled(false);
    Renderer::Install(false);
    SetModelNodeHook(ModelMeshes::AddRenderers);
    Engine::Get().AddSystem<PhysicsWorld>();
    GameBindings::Install();
    GameScenes::RegisterAll();
    SceneManager::LoadScene(GameScenes::kLoading);
    while (!(Modules::statusGame == StatusGame::menu && Modules::mainCharacter &&
             Time::unscaledTime > 5.0))
        Frame();
}

void Shutdown(const fs::path& dir) {
    Engine::Shutdown();
    PlayerPrefs::Close();
    Time::Reset();
    fs::remove_all(dir);
}

PageMainMenu* Menu() {
    auto* camera = GameObject::Find("/ParentCam/Main Camera");
    return camera ? camera->GetComponent<PageMainMenu>() : nullptr;
}

void BM_MenuFrame(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "zarvel-bench-menu";
    BootToMenu(dir);
    Modules::skyEffect = 1;
    long frame = 0;
    for (auto _ : state) {
        // The counters gain something every half second, so every 2-second check pops.
        if (++frame % 30 == 0) {
            ++Modules::totalSkis;
            ++Modules::totalKey;
        }
        auto start = std::chrono::steady_clock::now();
        Frame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Shutdown(dir);
}
BENCHMARK(BM_MenuFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(zarvel::bench::Iterations(1200));

// A language change as the list applies it (the save of the settings included), then the
// layout of every shown text, which the next frame would do.
void ApplyLanguage(benchmark::State& state, bool throughTheList) {
    const fs::path dir = fs::temp_directory_path() / "zarvel-bench-language";
    BootToMenu(dir);
    PageMainMenu* menu = Menu();
    menu->ButtonSettingClick();
    auto* setting = menu->mesSetting->GetComponent<MessageSetting>();
    setting->ButtonLanguageClick();
    for (int i = 0; i < 30; ++i) Frame();
    auto* list = menu->listLanguageBox->GetComponent<MessageListLanguage>();
    auto* pause = menu->mesPauseGame->GetComponent<MessagePauseGame>();
    GameObject* canvas = GameObject::Find("/Canvas");
    int language = 0;
    for (auto _ : state) {
        language = (language + 1) % AllLanguages::kLanguageCount;
        auto start = std::chrono::steady_clock::now();
        if (throughTheList) {
            list->ChangeLanguage(language);
        } else {
            Modules::indexLanguage = language;
            setting->StartShowMessage();
            pause->UpdateLanguages();
            menu->ChangeAllLanguage();
        }
        for (Text* text : canvas->GetComponentsInChildren<Text>(true)) text->layout();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Reopen the list the choice closed.
        if (throughTheList) setting->ButtonLanguageClick();
    }
    Shutdown(dir);
}
void BM_LanguageChange(benchmark::State& state) {
    ApplyLanguage(state, true);
}
void BM_LanguageTextsOnly(benchmark::State& state) {
    ApplyLanguage(state, false);
}
BENCHMARK(BM_LanguageChange)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zarvel::bench::Iterations(22));
BENCHMARK(BM_LanguageTextsOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zarvel::bench::Iterations(22));

}  // namespace
