// Screenshots of the run's moments at 540 x 960 on the GL renderer, offscreen: a crash
// with the revive dialog, a jetpack flight over an air lane, the bonus road, the balloon
// flight, a train coming with its lights on, the runner on a train roof it ran up to by
// its ramp, and the power-ups' models worn by two characters each. Usage: run_shots DIR [NAME...]
// (writes DIR/run-*.png, or only those named).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "GameBoot.h"
#include "platform/app/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/physics/MeshCollider.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Renderer.h"
#include "run/BarrierController.h"
#include "run/BarrierInformation.h"
#include "run/HeroController.h"
#include "run/PageMainGame.h"
#include "run/TerrainController.h"
#include "state/Modules.h"

namespace {

using namespace zarvel;
namespace fs = std::filesystem;

std::vector<std::string> only;

bool Shot(const fs::path& out, const std::string& name,
          const std::function<bool(std::string&)>& setUp) {
    if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) return true;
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
        const std::string path = (out / ("run-" + name + ".png")).string();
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

// The nearest ramp ahead of the runner or under it (a sloped obstacle that never falls),
// or null.
platform::GameObject* RampAhead() {
    auto* terrain = TerrainController::Main();
    if (!terrain) return nullptr;
    platform::GameObject* best = nullptr;
    for (auto* seg : terrain->listShowTerrain)
        for (auto* b : seg->GetComponentsInChildren<BarrierInformation>())
            if (b->typeBarrier == TypeBarrier::neverFall &&
                b->gameObject()->GetComponent<platform::MeshCollider>() &&
                b->transform().position().z > -5 &&
                (!best || b->transform().position().z < best->transform().position().z))
                best = b->gameObject();
    return best;
}

// A run with the character idHero wearing the power-ups of kinds.
bool Wearing(const char* idHero, std::initializer_list<TypeItems> kinds, int frames,
             std::string& err) {
    Modules::codeHeroUse = idHero;
    PageMainGame::Current()->ResetGame();
    if (!bench::StartRun(err)) return false;
    // Out of harm's way while the picture is taken.
    Modules::distanceEnemy = 2;
    for (TypeItems k : kinds) bench::Runner()->RunFunctionItem(k, 0, false);
    bench::Frames(frames);
    if (Modules::statusGame != StatusGame::play) return err = "the run ended", false;
    return true;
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
    only.assign(argv + 2, argv + argc);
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
    ok &= Shot(out, "ramp-roof", [](std::string& err) {
        if (!bench::StartRun(err)) return false;
        Modules::distanceEnemy = 2;
        HeroController* hero = bench::Runner();
        // On a board until a ramp comes, into its lane, then up onto the roof on foot.
        bool riding = false;
        for (int i = 0; i < 60 * 120; ++i) {
            if (Modules::statusGame != StatusGame::play) return err = "the run ended", false;
            platform::GameObject* ramp = RampAhead();
            const float z = ramp ? ramp->transform().position().z : 1e9f;
            if (!riding && z < 60 && z > 20) {
                const int lane =
                    int(std::lround(ramp->transform().position().x / hero->moveLeftRight));
                if (hero->numberLaneNew < lane) hero->MoveRight(false);
                if (hero->numberLaneNew > lane) hero->MoveLeft(false);
            }
            if (ramp && z < 3) riding = true;
            if (riding && hero->transform().position().y > 4.2f && !(ramp && z < 5)) {
                bench::Frames(20);
                if (hero->transform().position().y < 4.2f) return err = "not on the roof", false;
                return true;
            }
            if (!Modules::useSkis && (!ramp || z > 40)) {
                Modules::totalSkis = 5;
                hero->UseSkis();
            }
            bench::Frames(1);
        }
        return err = "no ramp came", false;
    });
    // The power-ups' models on two bodies each.
    using T = TypeItems;
    const struct {
        const char* name;
        const char* hero;
        T kind;
        int frames;
    } worn[] = {
        {"sneakers-max", "001", T::sneaker, 40},    {"sneakers-kiki", "007", T::sneaker, 40},
        {"magnet-stella", "002", T::magnet, 40},    {"magnet-rockstar", "006", T::magnet, 40},
        {"jetpack-runubis", "005", T::jetpack, 90}, {"jetpack-kiki", "007", T::jetpack, 90},
    };
    for (const auto& w : worn)
        ok &= Shot(out, w.name,
                   [&](std::string& err) { return Wearing(w.hero, {w.kind}, w.frames, err); });
    return ok ? 0 : 1;
}
