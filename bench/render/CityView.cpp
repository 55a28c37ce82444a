/*
 * Builds a repeatable stretch of city track as a load for measuring rendering, and slides it
 * along. Build fills the shared render settings, creates the light and camera as objects of their
 * own, then hangs the visible parts under one root. Advance moves only that root, so light and
 * camera stay put while the city shifts. Sizes, gaps and colour picks come from one generator
 * drawn in a fixed order, so adding or dropping a single draw changes what is placed after it, and
 * with it the measured load.
 */
#include "CityView.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace zarvel::platform::bench {
namespace {

// Its own little generator, so the city is the same every run.
struct Lcg {
    uint32_t s = 12345;
    float Next() {
        // The product wraps modulo 2^32, which is the generator's modulus. The low 8 bits are
        // dropped because they repeat with short periods, and the 24 bits left fit a float
        // exactly, so the result runs from 0 up to but not including 1.
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// One Kit serves a whole Build, so its parts share three meshes. Mat makes a new material on each
// call, so callers keep the result and pass it to many boxes. An emission of 0 leaves the
// material's default alone.
struct Kit {
    MeshPtr cube = Mesh::Cube(), cylinder = Mesh::Cylinder(12), sphere = Mesh::Sphere(10, 6);
    MaterialPtr Mat(unsigned hex, unsigned emission = 0) {
        auto m = Material::Create(Color::FromHex(hex));
        if (emission) m->emission = Color::FromHex(emission);
        return m;
    }
};

GameObject* Box(Transform* parent, const MeshPtr& mesh, const MaterialPtr& mat, Vec3 pos, Vec3 size,
                Vec3 euler = Vec3(0)) {
    auto* go = GameObject::Create("Part", parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalScale(size);
    if (euler != Vec3(0)) go->transform().SetLocalEulerAngles(euler);
    go->AddComponent<MeshRenderer>(mesh, mat);
    return go;
}

}  // namespace

GameObject* CityView::Build() {
    Kit k;
    Lcg rng;

    // Warm afternoon: sun from the right and above, behind the camera's shoulder.
    auto* sun = GameObject::Create("Sun");
    sun->transform().SetLocalEulerAngles({42, -35, 0});
    auto* light = sun->AddComponent<Light>();
    light->color = Color::FromHex(0xffe2b8);
    light->intensity = 1.05f;
    light->ambientSky = Color::FromHex(0xa8c4e6);
    light->ambientGround = Color::FromHex(0x9a8570);

    auto sky = RenderSettings::sky;
    sky->zenith = Color::FromHex(0x2f7fd8);
    sky->horizon = Color::FromHex(0xf3dcc0);
    sky->ground = Color::FromHex(0xe8d2b8);
    // The azimuth repeats the light's yaw of -35, but both sky angles are set apart from the
    // light: turning one does not turn the other.
    sky->sunAzimuth = -35;
    sky->sunElevation = 24;
    sky->clouds = 0.75f;
    RenderSettings::fog.enabled = true;
    RenderSettings::fog.start = 60;
    RenderSettings::fog.end = 150;
    // Has to follow the assignment of horizon above, or the fog would take the sky's earlier
    // colour.
    RenderSettings::fog.color = sky->horizon;
    RenderSettings::bending = {true, -0.25f, -0.55f, 10, 5};

    auto* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, 7.5f, -10});
    camGo->transform().SetLocalEulerAngles({14, 0, 0});
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 62;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 400;
    cam->clearFlags = Camera::ClearFlags::Sky;

    auto* root = GameObject::Create("Track");
    Transform* t = &root->transform();
    const float length = 180;

    // Ground: road bed, lanes, kerbs, pavements.
    auto asphalt = k.Mat(0x6d6a70), gravel = k.Mat(0x9c8f80), rail = k.Mat(0xc9ccd2),
         sleeper = k.Mat(0x7a5a44), kerb = k.Mat(0xe9e4da), pavement = k.Mat(0xd8c7ae),
         grass = k.Mat(0x8cc063);
    // The long slabs are centred at z 70 and are 220 long, so they reach from -40, well behind the
    // camera at -10, to 180. Across, the bed ends at 8.5 and the kerb starts at 8.4; the overlap
    // leaves no slit.
    Box(t, k.cube, gravel, {0, -0.3f, length / 2 - 20}, {17, 0.6f, length + 40});
    for (float side : {-1.0f, 1.0f}) {
        Box(t, k.cube, kerb, {side * 8.8f, 0.15f, length / 2 - 20}, {0.8f, 0.9f, length + 40});
        Box(t, k.cube, pavement, {side * 12.5f, 0, length / 2 - 20}, {6.6f, 0.4f, length + 40});
        Box(t, k.cube, grass, {side * 60, -0.35f, length / 2}, {80, 0.5f, length + 80});
        Box(t, k.cube, asphalt, {side * 17.5f, -0.2f, length / 2 - 20}, {3.5f, 0.5f, length + 40});
    }
    for (int lane = -1; lane <= 1; ++lane) {
        float x = float(lane) * 5;
        for (float r : {-0.75f, 0.75f})
            Box(t, k.cube, rail, {x + r, 0.12f, length / 2 - 20}, {0.18f, 0.22f, length + 40});
        // This gives 160 sleepers a lane, 480 in all, so the step weighs heavily on the object
        // count.
        for (float z = -20; z < length; z += 1.25f)
            Box(t, k.cube, sleeper, {x, 0.02f, z}, {2.4f, 0.14f, 0.45f});
    }

    // Buildings: blocks in sand and terracotta with window rows and roof boxes.
    const unsigned walls[] = {0xe8c99a, 0xd9825b, 0xf0dcb4, 0xc8664a,
                              0xe6b07a, 0xf4e6cc, 0xb9573f, 0xdca36f};
    std::vector<MaterialPtr> wallMats;
    for (unsigned c : walls) wallMats.push_back(k.Mat(c));
    auto window = k.Mat(0x5d8fb8), windowLit = k.Mat(0x8ec3e6, 0x1a2630), roof = k.Mat(0x8a6e5c),
         awning = k.Mat(0x2fa39a), trunk = k.Mat(0x7a5236), leaves = k.Mat(0x5fae4a),
         leaves2 = k.Mat(0x7cc152), lamp = k.Mat(0x4a4f58), bulb = k.Mat(0xfff4d0, 0x806a40);
    for (float side : {-1.0f, 1.0f}) {
        float z = -12;
        while (z < length + 20) {
            float w = rng.Range(7, 12), d = rng.Range(7, 11), h = rng.Range(8, 30);
            // Half the depth is added so that the near wall, not the centre, sets the distance:
            // with d 10 and a setback of 1 the centre is at 22.5 and the wall at 17.5.
            float x = side * (16.5f + d / 2 + rng.Range(0, 3));
            auto& wall = wallMats[size_t(rng.Next() * float(wallMats.size())) % wallMats.size()];
            Box(t, k.cube, wall, {x, h / 2, z + w / 2}, {d, h, w});
            Box(t, k.cube, roof, {x, h + 0.25f, z + w / 2}, {d * 1.04f, 0.5f, w * 1.04f});
            if (rng.Next() < 0.6f)
                Box(t, k.cube, roof, {x + rng.Range(-1, 1), h + 1.2f, z + w / 2 + rng.Range(-2, 2)},
                    {2.4f, 1.6f, 2.4f});
            // Window rows on the face toward the track.
            float face = x - side * (d / 2 + 0.05f);
            // Rounding down keeps the top row clear of the roof: h 20 gives 5 rows, the last
            // centred at 15.8.
            int rows = int((h - 3) / 3.2f);
            // w is at least 7, so there are at least 2 columns and the divisions by cols below
            // never meet zero.
            int cols = int(w / 3.2f);
            // Columns share the width evenly: w 8 gives 2, centred 2 and 6 from the block's start
            // and 2.48 wide. Each window takes one draw to decide whether it is lit.
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    Box(t, k.cube, rng.Next() < 0.2f ? windowLit : window,
                        {face, 3 + float(r) * 3.2f, z + (float(c) + 0.5f) * w / float(cols)},
                        {0.12f, 1.6f, w / float(cols) * 0.62f});
            if (rng.Next() < 0.5f)
                Box(t, k.cube, awning, {face - side * 0.8f, 2.6f, z + w / 2},
                    {1.6f, 0.2f, w * 0.7f}, {0, 0, side * 12});
            // Roofs overhang each end by 2% of w, at most 0.24, so even the smallest gap of 0.5
            // keeps neighbouring roofs apart.
            z += w + rng.Range(0.5f, 2.5f);
        }
        // Trees and lamps along the pavement.
        for (float tz = -8; tz < length; tz += 9) {
            float tx = side * 13.8f;
            Box(t, k.cylinder, trunk, {tx, 1.2f, tz}, {0.35f, 2.4f, 0.35f});
            Box(t, k.sphere, rng.Next() < 0.5f ? leaves : leaves2, {tx, 3.1f, tz},
                {2.4f, 2.2f, 2.4f});
            Box(t, k.cylinder, lamp, {side * 10, 2.2f, tz + 4.5f}, {0.18f, 4.4f, 0.18f});
            Box(t, k.cube, bulb, {side * 9.6f, 4.4f, tz + 4.5f}, {0.9f, 0.25f, 0.4f});
        }
    }

    // Trains: long bright cars with a window band and a roof, in the outer lanes.
    auto body = k.Mat(0x2f6fd0), band = k.Mat(0xf2f4f7), trainRoof = k.Mat(0x9aa6b5),
         bodyB = k.Mat(0xe0b22a);
    // z0 is the centre of the first car. Cars are 15 long and set 15.5 apart, so the train at 24
    // has centres 24, 39.5 and 55 with gaps of 0.5.
    for (auto [lane, z0, cars] : {std::tuple{-1, 24.0f, 3}, {1, 60.0f, 2}, {0, 118.0f, 2}}) {
        float x = float(lane) * 5;
        for (int c = 0; c < cars; ++c) {
            float z = z0 + float(c) * 15.5f;
            auto& b = lane == 1 ? bodyB : body;
            Box(t, k.cube, b, {x, 2.1f, z}, {3.2f, 3.6f, 15});
            // Body, band and windows are 3.2, 3.26 and 3.3 wide: each layer stands slightly proud
            // of the one beneath, so no two side faces share a plane and flicker.
            Box(t, k.cube, band, {x, 2.9f, z}, {3.26f, 0.9f, 14});
            Box(t, k.cube, trainRoof, {x, 4.0f, z}, {2.8f, 0.3f, 14.6f});
            for (float wz = -6; wz <= 6; wz += 2)
                Box(t, k.cube, window, {x, 2.9f, z + wz}, {3.3f, 0.7f, 1.2f});
            for (float wz : {-5.0f, 5.0f})
                for (float wx : {-1.0f, 1.0f})
                    Box(t, k.cylinder, lamp, {x + wx, 0.45f, z + wz}, {0.9f, 0.3f, 0.9f},
                        {0, 0, 90});
        }
    }

    // Barriers: red and white, low ones to jump and high ones to roll under.
    auto red = k.Mat(0xe23b2e), white = k.Mat(0xf7f7f2), post = k.Mat(0x5a5f66);
    for (auto [lane, z, high] : {std::tuple{0, 14.0f, false},
                                 {1, 34.0f, true},
                                 {-1, 80.0f, false},
                                 {0, 96.0f, true},
                                 {1, 140.0f, false}}) {
        // y is both the post height and the centre of the board, which is 0.6 high: a low board
        // tops out at 1.2, a high one leaves 2.3 free beneath.
        float x = float(lane) * 5, y = high ? 2.6f : 0.9f;
        for (float px : {-1.6f, 1.6f}) Box(t, k.cube, post, {x + px, y / 2, z}, {0.25f, y, 0.25f});
        for (int s = 0; s < 4; ++s)
            Box(t, k.cube, s % 2 ? white : red, {x - 1.2f + float(s) * 0.8f, y, z},
                {0.8f, 0.6f, 0.3f});
    }

    // Coin lines in the free lanes.
    auto gold = k.Mat(0xffc928, 0x3a2a00);
    for (auto [lane, z0, n] : {std::tuple{0, 2.0f, 10},
                               {1, 8.0f, 8},
                               {-1, 70.0f, 10},
                               {0, 40.0f, 12},
                               {1, 100.0f, 10},
                               {-1, 130.0f, 12}}) {
        for (int i = 0; i < n; ++i) {
            auto* coin = Box(t, k.cylinder, gold, {float(lane) * 5, 1.0f, z0 + float(i) * 2.2f},
                             {0.9f, 0.14f, 0.9f}, {90, float(i) * 25, 0});
            coin->GetComponent<MeshRenderer>()->castShadow = true;
        }
    }
    // A runner stand-in with its blob shadow.
    auto shirt = k.Mat(0xff7a2f), skin = k.Mat(0xf1c49c), pants = k.Mat(0x2c3e6b);
    Box(t, k.cube, pants, {0, 0.55f, 0}, {0.7f, 1.1f, 0.5f});
    Box(t, k.cube, shirt, {0, 1.5f, 0}, {0.9f, 0.9f, 0.55f});
    Box(t, k.sphere, skin, {0, 2.3f, 0}, {0.75f, 0.75f, 0.75f});
    auto* shadow = GameObject::Create("Shadow", t);
    shadow->transform().SetLocalPosition({0, 0.1f, 0});
    shadow->AddComponent<BlobShadow>()->radius = 0.9f;
    return root;
}

// fmod keeps the sign of its first argument, so with a positive dz the root runs from 0 down
// toward -12 and then jumps back: at -11.9 a step of 0.2 gives -12.1, which becomes -0.1. x and y
// are kept.
void CityView::Advance(GameObject* root, float dz) {
    Vec3 p = root->transform().localPosition();
    p.z = std::fmod(p.z - dz, 12.0f);
    root->transform().SetLocalPosition(p);
}

}  // namespace zarvel::platform::bench
