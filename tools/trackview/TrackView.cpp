// zarvel_trackview: lays a row of one scene's segments out as a run shows them, with the
// decorator and the city look, from the game's camera, and saves it as a PNG.
//   zarvel_trackview --scene harbour --out docs/track-harbour.png
//   zarvel_trackview --scene downtown --frames 600   (frame rate of the row while it moves)
// Without a display it draws offscreen (SDL_VIDEODRIVER=offscreen).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/SdlBackend.h"
#include "platform/assets/AssetPaths.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "run/TrackLibrary.h"
#include "scenes/CityLook.h"
#include "scenes/GameScenes.h"
#include "scenes/TrackDecorator.h"

using namespace zarvel;
using platform::GameObject;

namespace {

// A built segment and its extent along z; the first one's length later sets how far the moving row
// runs before it wraps.
struct Placed {
    GameObject* go;
    float length;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Zarvel track viewer"};
    std::string sceneName = "downtown", out, dir;
    int width = 540, height = 960, count = 6, start = 0, frames = 0;
    float camZ = -9, camY = 7, pitch = 15, fov = 60, advance = 0, farClip = 0;
    app.add_option("--scene", sceneName, "scene name from scenes.json");
    app.add_option("--out", out, "PNG file to write");
    app.add_option("--dir", dir, "track content folder (default: the game's)");
    app.add_option("--width", width)->check(CLI::Range(64, 4096));
    app.add_option("--height", height)->check(CLI::Range(64, 4096));
    app.add_option("--segments", count, "segments in the row")->check(CLI::Range(1, 64));
    app.add_option("--start", start, "first code of the scene's list")->check(CLI::Range(0, 511));
    app.add_option("--frames", frames, "frames to time while the row moves")
        ->check(CLI::Range(0, 100000));
    app.add_option("--advance", advance, "move the row this far toward the camera first");
    app.add_option("--cam-z", camZ);
    app.add_option("--cam-y", camY);
    app.add_option("--pitch", pitch);
    app.add_option("--fov", fov);
    app.add_option("--far", farClip, "camera far plane (0: where the fog ends)")
        ->check(CLI::Range(0.0f, 5000.0f));
    std::vector<std::string> skip;
    app.add_option("--skip", skip, "kinds left undecorated (to see what a kind costs)");
    bool noPhysics = false;
    app.add_flag("--no-physics", noPhysics, "leave the colliders out of a physics world");
    // The macro returns from main by itself on a bad value or a help request, so the ranges above
    // hold for all code below.
    CLI11_PARSE(app, argc, argv);

    // The final 0 keeps a driver the user has already chosen. This must run before the backend
    // starts, as SDL reads the variable when its video is initialised.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::Screen::width = width;
    platform::Screen::height = height;
    platform::SdlBackend::Options o;
    o.hidden = true;
    o.pace = false;
    platform::SdlBackend backend(o);
    // Start-up calls here return an error text, and an empty one means success.
    if (auto err = backend.Init(); !err.empty()) {
        std::fprintf(stderr, "trackview: %s\n", err.c_str());
        return 1;
    }
    platform::Engine::Shutdown();
    if (auto err = platform::Renderer::Install(true); !err.empty()) {
        std::fprintf(stderr, "trackview: %s\n", err.c_str());
        return 1;
    }
    GameScenes::RegisterAll();  // the game's layers
    if (!noPhysics) platform::Engine::Get().AddSystem<platform::PhysicsWorld>();

    // The default folder is wherever segments.json was found; an explicit --dir skips that search.
    if (dir.empty()) {
        const std::string seg = platform::AssetPaths::FindSource("track/segments.json");
        if (seg.empty()) {
            std::fprintf(stderr, "trackview: track/segments.json not found\n");
            return 1;
        }
        dir = std::filesystem::path(seg).parent_path().string();
    }
    TrackLibrary library;
    if (auto err = library.Load(dir); !err.empty()) {
        std::fprintf(stderr, "trackview: %s\n", err.c_str());
        return 1;
    }
    // Points into the library's own list, so the library has to stay loaded and unchanged while
    // the row is built and reported.
    const TrackSceneDesc* scene = nullptr;
    for (const auto& s : library.scenes())
        if (s.name == sceneName) scene = &s;
    if (!scene) {
        // Listing the known names makes a mistyped --scene easy to correct.
        std::fprintf(stderr, "trackview: no scene '%s'; scenes:", sceneName.c_str());
        for (const auto& s : library.scenes()) std::fprintf(stderr, " %s", s.name.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }

    TrackDecorator decorator(library.themes());
    // Kinds left out keep only their game data.
    struct Skipping : TrackDecoration {
        TrackDecorator* inner;
        const std::vector<std::string>* skip;
        // Kinds are compared as whole strings. A skipped object is still built by the library and
        // only misses the call to the inner decorator.
        void Decorate(GameObject* go, const TrackObjectDesc& d) override {
            if (std::find(skip->begin(), skip->end(), d.kind) == skip->end())
                inner->Decorate(go, d);
        }
    } skipping;
    // The wrapper holds plain pointers to two locals of main. They and the wrapper itself must
    // outlive the row, which they do by lasting until main returns.
    skipping.inner = &decorator;
    skipping.skip = &skip;
    // Published before the first segment is built, so that the whole row goes through the filter.
    TrackDecoration::Publish(&skipping);
    const CityLook::Look look = CityLook::For(scene->theme, &library);
    CityLook::Apply(look);
    // Zero means the look decides, so the far plane follows the scene's theme unless --far gives a
    // distance.
    if (farClip <= 0) farClip = look.farClip();

    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, camY, camZ});
    camGo->transform().SetLocalEulerAngles({pitch, 0, 0});
    auto* cam = camGo->AddComponent<platform::Camera>();
    cam->fieldOfView = fov;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = farClip;
    cam->clearFlags = platform::Camera::ClearFlags::Sky;

    // The row: the segment under the runner starts just behind the camera, the rest follow.
    auto* row = GameObject::Create("Row");
    std::vector<Placed> placed;
    // z is the near edge of the next segment. The default camera stands at -9, so the row begins 7
    // units behind it.
    float z = -16;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        // The list wraps around: with ten codes, a start of 8 and i = 3 it picks index 1.
        const std::string& code = scene->codes[size_t(start + i) % scene->codes.size()];
        const TrackTemplateDesc* t = library.FindTemplate(code);
        // An unknown code is passed over without leaving a gap, so the row can hold fewer segments
        // than asked; the report prints the number actually placed.
        if (!t) continue;
        GameObject* seg = library.MakePrefab(*t).Build(&row->transform());
        // Segments are positioned by their middle. A first one 40 long is centred at 4 and moves
        // the edge from -16 to 24.
        seg->transform().SetLocalPosition({0, 0, z + t->lengthTerrain * 0.5f});
        placed.push_back({seg, t->lengthTerrain});
        z += t->lengthTerrain;
    }
    const double buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Missing models are only reported; the picture is still made without them.
    if (!decorator.modelErrors().empty())
        std::fprintf(stderr, "trackview: models missing:\n%s", decorator.modelErrors().c_str());
    // The row moves and the camera stays, so the view keeps its position while a different stretch
    // of track comes into it.
    if (advance != 0) row->transform().SetPosition({0, 0, -advance});

    auto& engine = platform::Engine::Get();
    auto* renderer = platform::Renderer::Current();
    // The picture and the first statistics show the state after five steps of a sixtieth of a
    // second.
    for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60);
    backend.Present();
    // Saved before the timing loop, so the picture shows the row at its --advance position however
    // many frames are timed.
    if (!out.empty()) {
        std::string err;
        if (!platform::SaveScreenshot(out, &err)) {
            std::fprintf(stderr, "trackview: %s\n", err.c_str());
            return 1;
        }
    }
    const auto& s0 = renderer->stats();
    // Adding 16 undoes the starting offset and leaves the row's total length: three segments of 40
    // end at z = 104 and print as 120.
    std::printf(
        "scene %s: %zu segments over %.0f units, built in %.1f ms; %zu renderers, "
        "%zu materials, %zu meshes; frame: %d draw calls, %d drawn, %d culled\n",
        scene->name.c_str(), placed.size(), z + 16, buildMs, platform::MeshRenderer::All().size(),
        decorator.materialCount(), decorator.meshCount(), s0.drawCalls, s0.instances, s0.culled);

    if (frames > 0) {
        // The row runs toward the camera as in a run, wrapping after one segment.
        const float wrap = placed.empty() ? 1 : placed.front().length;
        float moved = 0;
        const auto f0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            // 0.3 units a step is 18 units per simulated second.
            moved += 0.3f;
            // Subtracting keeps the remainder, so the motion stays even: with a length of 40, step
            // 134 reaches 40.2 and continues from 0.2. The jump is hidden only where neighbouring
            // segments look alike.
            if (moved > wrap) moved -= wrap;
            row->transform().SetPosition({0, 0, -advance - moved});
            // The simulated step is fixed whatever the real speed, so each run times the same
            // sequence of positions.
            engine.Frame(1.0 / 60);
            backend.Present();
            // Finish is inside the timed loop, so its cost counts towards each frame.
            renderer->Finish();
        }
        const double sec =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count();
        const auto& s = renderer->stats();
        // These are averages over the loop: 600 frames in 5 seconds print as 120 fps and 8.33 ms.
        // The draw counts are read once, after the last frame.
        std::printf(
            "%d frames at %dx%d: %.1f fps (%.2f ms a frame), %d draw calls, %d drawn, "
            "%d culled; %s\n",
            frames, width, height, double(frames) / sec, sec * 1000.0 / double(frames), s.drawCalls,
            s.instances, s.culled, backend.glDescription().c_str());
    }
    // Called while the library, the decorator and the published wrapper are still alive, since
    // locals are destroyed only after this.
    platform::Engine::Shutdown();
    return 0;
}
