// Screenshots of the run's moments at 540 x 960 on the GL renderer, offscreen: a crash
// with the revive dialog, a jetpack flight over an air lane, the bonus road, the balloon
// flight and a train coming with its lights on. Usage: run_shots DIR (writes DIR/run-*.png).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include "GameBoot.h"
#include "platform/app/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Renderer.h"
#include "run/BarrierController.h"
#include "run/HeroController.h"
#include "run/TerrainController.h"
#include "state/Modules.h"

namespace {

using namespace zarvel;
namespace fs = std::filesystem;

bool Shot(const fs::path& out, const char* name, const std::function<bool(std::string&)>& setUp) {
    platform::SdlBackend::Options o;
    o.hidden = true;
    o.pace = false;
    platform::SdlBackend backend(o);
    if (auto e = backend.Init(); !e.empty()) {
        std::cerr << name << ": " << e << "\n";
        return false;
    }
    platform::Engine::Shutdown();
    std::string err;
    const fs::path dir = fs::temp_directory_path() / "zarvel-run-shots";
    bool ok = bench::Boot(dir, true, err) && setUp(err);
    if (ok) {
        const std::string path = (out / (std::string("run-") + name + ".png")).string();
        ok = platform::SaveScreenshot(path, &err);
        if (ok) std::cout << path << "\n";
    }
    if (!ok) std::cerr << name << ": " << err << "\n";
    platform::Engine::Shutdown();
    platform::PlayerPrefs::Close();
    return ok;
}

// A moving train in or beside the runner's lane that has sounded its horn.
bool TrainLit() {
    auto* terrain = TerrainController::Main();
    if (!terrain) return false;
    for (auto* seg : terrain->listShowTerrain)
        for (auto* c : seg->GetComponentsInChildren<BarrierController>())
            if (c->hornPlayed && c->listLights && c->listLights->activeInHierarchy() &&
                c->transform().position().z > 25)
                return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: run_shots DIR\n";
        return 2;
    }
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::Screen::width = 540;
    platform::Screen::height = 960;
    const fs::path out = argv[1];
    fs::create_directories(out);
    bool ok = true;
    ok &= Shot(out, "crash", [](std::string& err) {
        if (!bench::StartRun(err)) return false;
        bench::Frames(60);
        bench::Runner()->ColliderWithBarrier(HeroObstacleFacts::Falling::front);
        bench::Frames(90);  // the clip, then the dialog opens
        return true;
    });
    ok &= Shot(out, "jetpack", [](std::string& err) {
        if (!bench::StartFlight(err)) return false;
        bench::Frames(60);
        return true;
    });
    ok &= Shot(out, "bonus-road", [](std::string& err) {
        if (!bench::StartRun(err)) return false;
        bench::Runner()->RunFunctionItem(TypeItems::roadBonus, 0, false);
        for (int i = 0;
             i < 60 * 20 && !(Modules::useBonus && Modules::statusGame == StatusGame::play); ++i)
            bench::Frames(1);
        bench::Frames(120);
        if (!Modules::useBonus) return err = "the bonus road did not start", false;
        return true;
    });
    ok &= Shot(out, "balloon", [](std::string& err) {
        if (!bench::StartRun(err)) return false;
        bench::Runner()->TakeBalloon(0);
        bench::Frames(150);
        if (Modules::statusGame != StatusGame::flyScene) return err = "not flying", false;
        return true;
    });
    ok &= Shot(out, "train", [](std::string& err) {
        if (!bench::StartRun(err)) return false;
        // Keeps the runner in its lane until a train comes down it with its lights on.
        Modules::distanceEnemy = 2;
        for (int i = 0; i < 60 * 90 && !TrainLit(); ++i) {
            if (Modules::statusGame != StatusGame::play) return err = "the run ended", false;
            if (!Modules::useSkis) {
                Modules::totalSkis = 5;
                bench::Runner()->UseSkis();
            }
            bench::Frames(1);
        }
        if (!TrainLit()) return err = "no train came", false;
        bench::Frames(8);
        return true;
    });
    return ok ? 0 : 1;
}
