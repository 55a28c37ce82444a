#include "GameBoot.h"

#include "platform/assets/GltfModel.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/ModelMeshes.h"
#include "platform/render/Renderer.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "scenes/GameBindings.h"
#include "scenes/GameRuntime.h"
#include "scenes/GameScenes.h"
#include "state/Modules.h"
#include "state/SaveLoadData.h"

namespace zarvel::bench {

using namespace platform;
namespace fs = std::filesystem;

// The game as GameRuntime starts it, without its loop: the loading scene, then the menu.
bool Boot(const fs::path& dir, bool draw, std::string& err) {
    Log::Get().set_level(spdlog::level::warn);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Screen::width = 540;
    Screen::height = 960;
    // A fixed seed starts the random sequence at the same point on every boot.
    Random::InitState(1);
    GameRuntime::DeclareSettings();
    Modules::ResetToDefaults();
    if (auto e = PlayerPrefs::Open(dir.string()); !e.empty()) return err = e, false;
    // The store is keyed by the device: a fixed one, so the save below reads back.
    Device::SetDeviceIdOverride("Bench1");
    SaveLoadData::khoaBiMat = "Bench";
    SaveLoadData::SaveData("SaveGameGuide", "NO", true);
    if (auto e = Renderer::Install(draw); !e.empty()) return err = e, false;
    SetModelNodeHook(ModelMeshes::AddRenderers);
    Engine::Get().AddSystem<PhysicsWorld>();
    GameBindings::Install();
    GameScenes::RegisterAll();
    SceneManager::LoadScene(GameScenes::kLoading);
    // Waits at most 480 frames, eight seconds of game time, and stops as soon as the main page
    // exists.
    for (int i = 0; i < 60 * 8 && !PageMainGame::Current(); ++i) Engine::Get().Frame(1.0 / 60);
    if (!PageMainGame::Current()) return err = "the main scene did not load", false;
    return true;
}

HeroController* Runner() {
    return Modules::mainCharacter ? Modules::mainCharacter.get()->GetComponent<HeroController>()
                                  : nullptr;
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60);
}

// Uses the main page without a null check, so Boot must have returned true. The wait for play is
// capped at 360 frames, six seconds of game time.
bool StartRun(std::string& err) {
    Frames(30);
    PageMainGame::Current()->ClickPlayGame(false);
    for (int i = 0; i < 60 * 6 && Modules::statusGame != StatusGame::play; ++i) Frames(1);
    Frames(5);
    if (!Runner() || Modules::statusGame != StatusGame::play) return err = "no run", false;
    return true;
}

bool StartFlight(std::string& err) {
    if (!StartRun(err)) return false;
    HeroController* hero = Runner();
    hero->RunFunctionItem(TypeItems::magnet, 0, false);
    hero->RunFunctionItem(TypeItems::xpoint, 0, false);
    hero->RunFunctionItem(TypeItems::sneaker, 0, false);
    hero->RunFunctionItem(TypeItems::jetpack, 0, false);
    // Up at flight height and the first air coins laid.
    Frames(90);
    return true;
}

}  // namespace zarvel::bench
