#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "GlFixture.h"
#include "platform/assets/ImageCodec.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

namespace zarvel::test {
using namespace ::zarvel::platform;

using RenderSceneTest = GlFixture;

// Camera at z = -10 looking +z, 64 px square, 60 degree view: a point (x, y, z) lands at
// pixel column (x / (z + 10) / tan 30 deg * 0.5 + 0.5) * 64, worked out by hand below.
TEST_F(RenderSceneTest, PlacesObjectsWhereTheCameraSeesThem) {
    MakeCamera({0, 0, -10}, 64);
    MakeCube({2, 0, 0}, 2, {1, 0, 0, 1});  // right of centre: columns 38..50
    MakeCube({0, 2, 0}, 2, {0, 0, 1, 1});  // above centre: rows 13..25 from the top
    CpuImage img = Draw();
    ASSERT_EQ(img.width, 64);
    EXPECT_TRUE(Near(img, 32, 32, {0, 0, 0}));
    EXPECT_TRUE(Near(img, 44, 32, {255, 0, 0}));
    EXPECT_TRUE(Near(img, 20, 32, {0, 0, 0}));  // not mirrored to the left
    EXPECT_TRUE(Near(img, 32, 19, {0, 0, 255}));
    EXPECT_TRUE(Near(img, 32, 45, {0, 0, 0}));  // not flipped to the bottom
}

TEST_F(RenderSceneTest, CameraTurnAndObjectRotationApply) {
    auto* cam = MakeCamera({0, 0, -10}, 64);
    // Turned 90 degrees to the right (about y), the camera looks along +x.
    cam->transform().SetLocalEulerAngles({0, 90, 0});
    MakeCube({10, 0, -10}, 2, {0, 1, 0, 1});
    // A bar 6 long on its x axis, turned 90 degrees about y, lies along z: across the
    // view, columns 16..48 in rows 13..18. Unturned it would point at the camera.
    auto* bar = MakeCube({10, 3, -10}, 1, {1, 1, 0, 1});
    bar->transform().SetLocalScale({6, 1, 1});
    bar->transform().SetLocalEulerAngles({0, 90, 0});
    CpuImage img = Draw();
    EXPECT_TRUE(Near(img, 32, 32, {0, 255, 0}));
    EXPECT_TRUE(Near(img, 32, 15, {255, 255, 0}));
    EXPECT_TRUE(Near(img, 20, 15, {255, 255, 0}));
    EXPECT_TRUE(Near(img, 20, 32, {0, 0, 0}));
}

TEST_F(RenderSceneTest, DirectionalLightShadesFacesByAngle) {
    struct Case {
        Vec3 lightEuler;  // light shines along its forward axis
        Rgb want;
    };
    // The cube's face toward the camera has normal -z. Ambient is off.
    const Case cases[] = {
        {{0, 0, 0}, {200, 100, 50}},  // shining along +z: full on the face
        {{0, 180, 0}, {0, 0, 0}},     // from behind: dark
        {{0, 60, 0}, {100, 50, 25}},  // 60 degrees off: half
    };
    for (const auto& c : cases) {
        Engine::Shutdown();
        ASSERT_EQ(Renderer::Install(true), "");
        MakeCamera({0, 0, -10}, 32);
        MakeCube({0, 0, 0}, 3, Color::FromHex(0xc86432), /*unlit=*/false);
        auto* sun = GameObject::Create("Sun");
        sun->transform().SetLocalEulerAngles(c.lightEuler);
        auto* light = sun->AddComponent<Light>();
        light->color = {1, 1, 1, 1};
        light->ambientSky = light->ambientGround = {0, 0, 0, 1};
        CpuImage img = Draw();
        EXPECT_TRUE(Near(img, 16, 16, c.want, 6)) << "light euler y " << c.lightEuler.y;
    }
}

TEST_F(RenderSceneTest, EmissionAddsToTheLitColourWithAndWithoutATexture) {
    struct Case {
        bool textured;
        bool lit;  // the light full on the face, else no light and no ambient
        Rgb want;
    };
    // Colour (0.5, 0.2, 0) with emission (0.2, 0.3, 0.4); the texture is plain white.
    const Case cases[] = {
        {false, false, {51, 77, 102}},
        {false, true, {179, 128, 102}},
        {true, false, {51, 77, 102}},
        {true, true, {179, 128, 102}},
    };
    for (const auto& c : cases) {
        Engine::Shutdown();
        ASSERT_EQ(Renderer::Install(true), "");
        MakeCamera({0, 0, -10}, 32);
        auto* cube = MakeCube({0, 0, 0}, 3, {0.5f, 0.2f, 0, 1}, /*unlit=*/false);
        auto& mat = *cube->GetComponent<MeshRenderer>()->material;
        mat.emission = {0.2f, 0.3f, 0.4f, 1};
        if (c.textured) {
            auto tex = std::make_shared<CpuImage>(2, 2);
            std::fill(tex->rgba.begin(), tex->rgba.end(), uint8_t(255));
            mat.texture = tex;
        }
        auto* light = GameObject::Create("Sun")->AddComponent<Light>();
        light->color = c.lit ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
        light->ambientSky = light->ambientGround = {0, 0, 0, 1};
        EXPECT_TRUE(Near(Draw(), 16, 16, c.want, 6))
            << "textured " << c.textured << " lit " << c.lit;
    }
}

TEST_F(RenderSceneTest, FogFadesDistantObjectsIntoItsColour) {
    MakeCamera({0, 0, -10}, 32);
    MakeCube({0, 0, 0}, 2, {1, 0, 0, 1});  // front face 9 units away
    CpuImage clear = Draw();
    EXPECT_TRUE(Near(clear, 16, 16, {255, 0, 0}));
    RenderSettings::fog = {true, 0, 18, {0, 0, 1, 1}};  // half way at 9 units
    CpuImage half = Draw();
    EXPECT_TRUE(Near(half, 16, 16, {128, 0, 128}, 10));
    RenderSettings::fog.end = 8;  // past the end: all fog
    CpuImage full = Draw();
    EXPECT_TRUE(Near(full, 16, 16, {0, 0, 255}));
}

TEST_F(RenderSceneTest, BendingShiftsDistantObjectsAndSwitchesOff) {
    // A cube 50 units ahead; bend -4 on y moves its front (47 ahead) down by about
    // 4 * 47^2 / 1000 = 8.8 units, which is row 84 of 128 instead of 64.
    MakeCamera({0, 0, -10}, 128);
    MakeCube({0, 0, 40}, 6, {1, 1, 1, 1});
    CpuImage straight = Draw();
    EXPECT_TRUE(Near(straight, 64, 64, {255, 255, 255}));
    EXPECT_TRUE(Near(straight, 64, 84, {0, 0, 0}));

    RenderSettings::bending = {true, 0, -4, 0, 0};
    CpuImage down = Draw();
    EXPECT_TRUE(Near(down, 64, 64, {0, 0, 0}));
    EXPECT_TRUE(Near(down, 64, 84, {255, 255, 255}));

    // Sideways: +x is to the right.
    RenderSettings::bending = {true, 4, 0, 0, 0};
    CpuImage right = Draw();
    EXPECT_TRUE(Near(right, 64, 64, {0, 0, 0}));
    EXPECT_TRUE(Near(right, 84, 64, {255, 255, 255}));

    // A bias past the cube's distance leaves it where it was.
    RenderSettings::bending = {true, 0, -4, 0, 60};
    EXPECT_TRUE(Near(Draw(), 64, 64, {255, 255, 255}));

    RenderSettings::bending.enabled = false;
    RenderSettings::bending.biasY = 0;
    EXPECT_TRUE(Near(Draw(), 64, 64, {255, 255, 255}));
}

TEST_F(RenderSceneTest, CullingMaskAndLiveFlagsDecideWhatIsDrawn) {
    struct Case {
        const char* what;
        uint32_t mask;
        bool rendererEnabled, objectActive;
        bool drawn;
    };
    const Case cases[] = {
        {"layer in mask", 1u << 3, true, true, true},
        {"layer not in mask", ~(1u << 3), true, true, false},
        {"every layer", Layers::kAll, true, true, true},
        {"renderer disabled", Layers::kAll, false, true, false},
        {"object inactive", Layers::kAll, true, false, false},
    };
    for (const auto& c : cases) {
        Engine::Shutdown();
        ASSERT_EQ(Renderer::Install(true), "");
        auto* cam = MakeCamera({0, 0, -10}, 32);
        cam->cullingMask = c.mask;
        auto* cube = MakeCube({0, 0, 0}, 3, {0, 1, 0, 1}, true, /*layer=*/3);
        cube->GetComponent<MeshRenderer>()->SetEnabled(c.rendererEnabled);
        cube->SetActive(c.objectActive);
        CpuImage img = Draw();
        EXPECT_TRUE(Near(img, 16, 16, c.drawn ? Rgb{0, 255, 0} : Rgb{0, 0, 0})) << c.what;
    }
}

TEST_F(RenderSceneTest, SkyShowsItsGradientAndTurnsWithRotation) {
    auto* cam = MakeCamera({0, 0, 0}, 64);
    cam->clearFlags = Camera::ClearFlags::Sky;
    cam->fieldOfView = 90;
    auto& sky = *RenderSettings::sky;
    sky.zenith = {0, 0, 1, 1};
    sky.horizon = {1, 1, 1, 1};
    sky.clouds = 0;
    sky.sunGlow = {0, 0, 0, 1};
    CpuImage img = Draw();
    // The centre row looks at the horizon; the top row 45 degrees up is bluer.
    EXPECT_TRUE(Near(img, 32, 32, {255, 255, 255}, 16));
    Rgb top = At(img, 32, 0);
    EXPECT_LT(top.r, 140);
    EXPECT_GT(top.b, 200);

    // The sun's glow sits at its azimuth and moves with the rotation.
    sky.sunGlow = {1, 0, 0, 1};
    sky.sunElevation = 0;
    sky.sunAzimuth = 0;
    sky.horizon = {0, 0, 0, 1};
    CpuImage ahead = Draw();
    sky.rotation = 90;
    CpuImage turned = Draw();
    EXPECT_GT(At(ahead, 32, 32).r, 150);
    EXPECT_LT(At(turned, 32, 32).r, 40);
}

TEST_F(RenderSceneTest, BlobShadowDarkensTheGroundUnderIt) {
    auto* cam = MakeCamera({0, 10, 0}, 64, {0, 0, 0, 1});
    cam->transform().SetLocalEulerAngles({90, 0, 0});  // straight down
    auto* ground = MakeCube({0, -0.5f, 0}, 1, {1, 1, 1, 1});
    ground->transform().SetLocalScale({40, 1, 40});
    auto* shadow = GameObject::Create("Shadow");
    shadow->AddComponent<BlobShadow>()->radius = 2;
    RenderSettings::shadowStrength = 0.5f;
    CpuImage img = Draw();
    EXPECT_TRUE(Near(img, 32, 32, {128, 128, 128}, 16));  // centre: half dark
    EXPECT_TRUE(Near(img, 4, 4, {255, 255, 255}));        // far from it: untouched
}

TEST_F(RenderSceneTest, TransparentMaterialBlendsOverWhatIsBehind) {
    MakeCamera({0, 0, -10}, 32);
    MakeCube({0, 0, 5}, 6, {1, 1, 1, 1});
    auto* glass = MakeCube({0, 0, 0}, 2, {1, 0, 0, 0.5f});
    glass->GetComponent<MeshRenderer>()->material->transparent = true;
    CpuImage img = Draw();
    EXPECT_TRUE(Near(img, 16, 16, {255, 128, 128}, 10));
}

TEST_F(RenderSceneTest, TextureTopRowShowsAtTheTopOfAQuad) {
    MakeCamera({0, 0, -2}, 64);
    auto tex = std::make_shared<CpuImage>(1, 2);
    tex->Pixel(0, 0)[0] = 255;  // top row red
    tex->Pixel(0, 0)[3] = 255;
    tex->Pixel(0, 1)[2] = 255;  // bottom row blue
    tex->Pixel(0, 1)[3] = 255;
    auto* quad = GameObject::Create("Quad");
    auto mat = Material::Create({1, 1, 1, 1});
    mat->unlit = true;
    mat->texture = tex;
    quad->AddComponent<MeshRenderer>(Mesh::Quad(), mat);
    CpuImage img = Draw();
    EXPECT_TRUE(Near(img, 32, 24, {255, 0, 0}, 40));
    EXPECT_TRUE(Near(img, 32, 40, {0, 0, 255}, 40));
    // A new version of the picture is uploaded again.
    tex->Pixel(0, 0)[1] = 255;
    ++tex->version;
    EXPECT_TRUE(Near(Draw(), 32, 24, {255, 255, 0}, 40));
}

TEST_F(RenderSceneTest, ParticlesGlowInFrontOfTheCamera) {
    MakeCamera({0, 0, -10}, 32);
    auto* fx = GameObject::Create("Sparks");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->bursts = {{0, 20}};
    ps->startSpeed = {0, 0};
    ps->startSize = {4, 4};
    ps->startLifetime = {5, 5};
    ps->startColor = ps->startColor2 = {1, 0.5f, 0, 1};
    ps->colorOverLifetimeEnd = {1, 1, 1, 1};
    ps->additive = true;
    ps->Play();
    CpuImage img = Draw();
    EXPECT_GT(ps->particleCount(), 0);
    Rgb c = At(img, 16, 16);
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.g, 60);
    EXPECT_LT(c.b, 30);
    ps->Clear();
    EXPECT_TRUE(Near(Draw(), 16, 16, {0, 0, 0}));
}

TEST_F(RenderSceneTest, WindowPictureHasTheInterfaceOnTop) {
    auto* camGo = GameObject::Create("Main");
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    // A red square at pixels 10..49 from the bottom left, and a half-transparent white one.
    DrawList list;
    auto quad = [&](float x0, float y0, float x1, float y1, Vec4 col) {
        auto b = uint32_t(list.vertices.size());
        list.vertices.push_back({{x0, y0}, {0, 0}, col});
        list.vertices.push_back({{x1, y0}, {1, 0}, col});
        list.vertices.push_back({{x1, y1}, {1, 1}, col});
        list.vertices.push_back({{x0, y1}, {0, 1}, col});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(b + i);
    };
    quad(10, 10, 50, 50, {1, 0, 0, 1});
    quad(100, 10, 140, 50, {1, 1, 1, 0.5f});
    list.batches.push_back({nullptr, {0, 0, -1, -1}, 0, 12});
    // Clipped away entirely: must not show.
    quad(200, 10, 240, 50, {0, 1, 0, 1});
    list.batches.push_back({nullptr, {0, 0, 5, 5}, 12, 6});
    struct TestOverlay : EngineSystem, UiOverlay {
        const DrawList* list = nullptr;
        const DrawList* Overlay() const override { return list; }
    };
    Engine::Get().AddSystem<TestOverlay>().list = &list;
    Engine::Get().Frame(1.0 / 60);
    CpuImage img = Renderer::Current()->ReadPixels();
    ASSERT_EQ(img.width, Screen::width);
    ASSERT_EQ(img.height, Screen::height);
    int bottom = img.height - 1;
    EXPECT_TRUE(Near(img, 30, bottom - 30, {255, 0, 0}));
    EXPECT_TRUE(Near(img, 120, bottom - 30, {128, 128, 255}, 10));
    EXPECT_TRUE(Near(img, 220, bottom - 30, {0, 0, 255}));
    EXPECT_TRUE(Near(img, 30, 30, {0, 0, 255}));  // the top stays the camera's
}

TEST_F(RenderSceneTest, ScreenshotIsAPngOfTheWindow) {
    auto* cam = GameObject::Create("Main")->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0, 1, 0, 1};
    Engine::Get().Frame(1.0 / 60);
    auto path = std::filesystem::temp_directory_path() / "zarvel-shot-test.png";
    std::string err;
    ASSERT_TRUE(SaveScreenshot(path.string(), &err)) << err;
    CpuImage back;
    ASSERT_TRUE(ImageCodec::LoadFile(path.string(), &back, &err)) << err;
    std::filesystem::remove(path);
    EXPECT_EQ(back.width, Screen::width);
    EXPECT_EQ(back.height, Screen::height);
    EXPECT_TRUE(Near(back, back.width / 2, back.height / 2, {0, 255, 0}));
    EXPECT_FALSE(SaveScreenshot("/nonexistent-dir/shot.png", &err));
    EXPECT_FALSE(err.empty());
}

TEST_F(RenderSceneTest, PointerEventsArriveInPixelsWithYUp) {
    Input::Reset();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = 10;
    e.button.y = 20;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    Input::BeginFrame();
    ASSERT_TRUE(backend->PumpEvents());
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 10.0f);
    EXPECT_FLOAT_EQ(Input::mousePosition().y, float(Screen::height - 20));
    EXPECT_TRUE(Input::GetKeyDown(Key::Back));

    // A finger is the pointer too, in pixels with y up; typed text arrives as UTF-8.
    Input::Reset();
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.75f;
    SDL_PushEvent(&f);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "h\xc3\xa9");
    SDL_PushEvent(&t);
    Input::BeginFrame();
    ASSERT_TRUE(backend->PumpEvents());
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_NEAR(Input::mousePosition().x, 0.25f * float(Screen::width), 0.01f);
    EXPECT_NEAR(Input::mousePosition().y, 0.25f * float(Screen::height), 0.01f);
    EXPECT_EQ(Input::typedText(), "h\xc3\xa9");

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_FALSE(backend->PumpEvents());
    Input::Reset();
}

}  // namespace zarvel::test

namespace zarvel::test {
using namespace ::zarvel::platform;

TEST_F(RenderSceneTest, SharedMeshAndMaterialDrawInOneCall) {
    struct Case {
        const char* what;
        MeshPtr mesh;  // small meshes are merged on the CPU, large ones instanced
    };
    const Case cases[] = {{"merged", Mesh::Sphere(8, 6)}, {"instanced", Mesh::Sphere(40, 30)}};
    for (const auto& c : cases) {
        Engine::Shutdown();
        ASSERT_EQ(Renderer::Install(true), "");
        MakeCamera({0, 0, -10}, 64);
        auto mat = Material::Create({1, 0.5f, 0, 1});
        mat->unlit = true;
        for (float x : {-3.0f, 3.0f}) {
            auto* go = GameObject::Create("Ball");
            go->transform().SetPosition({x, 0, 0});
            go->transform().SetLocalScale(Vec3(2.5f));
            go->AddComponent<MeshRenderer>(c.mesh, mat);
        }
        CpuImage img = Draw();
        // Columns 32 -+ 3 / 10 / tan 30 * 32 = 15 and 49.
        EXPECT_TRUE(Near(img, 15, 32, {255, 128, 0})) << c.what;
        EXPECT_TRUE(Near(img, 49, 32, {255, 128, 0})) << c.what;
        EXPECT_TRUE(Near(img, 32, 32, {0, 0, 0})) << c.what;
        EXPECT_EQ(Renderer::Current()->stats().drawCalls, 1) << c.what;
        EXPECT_EQ(Renderer::Current()->stats().instances, 2) << c.what;
    }
}

TEST_F(RenderSceneTest, PlainMaterialsShareOneDrawAndKeepTheirOwnLook) {
    MakeCamera({0, 0, -10}, 64);
    auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
    sun->color = {0, 0, 0, 1};  // no light: lit faces show their ambient and emission only
    sun->ambientSky = sun->ambientGround = {0.5f, 0.5f, 0.5f, 1};
    auto* red = MakeCube({-3, 0, 0}, 2.5f, {1, 0, 0, 1}, /*unlit=*/true);
    auto* green = MakeCube({3, 0, 0}, 2.5f, {0, 1, 0, 1}, /*unlit=*/false);
    green->GetComponent<MeshRenderer>()->material->emission = {0, 0, 0.5f, 1};
    CpuImage img = Draw();
    EXPECT_TRUE(Near(img, 15, 32, {255, 0, 0}));
    EXPECT_TRUE(Near(img, 49, 32, {0, 128, 128}));
    EXPECT_EQ(Renderer::Current()->stats().drawCalls, 1);
    // Faces seen from both sides are drawn without culling: a draw of their own.
    red->GetComponent<MeshRenderer>()->material->doubleSided = true;
    img = Draw();
    EXPECT_TRUE(Near(img, 15, 32, {255, 0, 0}));
    EXPECT_TRUE(Near(img, 49, 32, {0, 128, 128}));
    EXPECT_EQ(Renderer::Current()->stats().drawCalls, 2);
}

TEST_F(RenderSceneTest, ChangedMeshDataIsUploadedAgain) {
    MakeCamera({0, 0, -10}, 32);
    auto* cube = MakeCube({0, 0, 0}, 3, {1, 1, 1, 1});
    auto mesh = std::make_shared<Mesh>(Mesh::Cube()->data());
    cube->GetComponent<MeshRenderer>()->mesh = mesh;
    EXPECT_TRUE(Near(Draw(), 16, 16, {255, 255, 255}));
    MeshData d = mesh->data();
    d.colors.assign(d.positions.size(), Vec4(0, 1, 0, 1));
    mesh->SetData(d);
    EXPECT_TRUE(Near(Draw(), 16, 16, {0, 255, 0}));
}

// The glyph atlas's coverage pages (one byte a pixel) draw as white with that alpha, tinted
// by the vertex colour; a picture whose pixels are made on demand draws like one that keeps
// them, and keeps none after the upload.
TEST_F(RenderSceneTest, CoverageAndOnDemandPicturesDrawAsKeptOnes) {
    auto* cam = GameObject::Create("Main")->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    auto coverage = std::make_shared<CpuImage>(2, 1, 1);
    coverage->rgba = {255, 0};  // left covered, right clear
    coverage->version = 1;
    int made = 0;
    auto onDemand = std::make_shared<CpuImage>();
    onDemand->width = 2;
    onDemand->height = 2;
    onDemand->version = 1;
    onDemand->pixelsOnDemand = [&made](std::vector<uint8_t>& rgba) {
        ++made;
        rgba.assign(2 * 2 * 4, 0);
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = rgba[i + 3] = 255;  // green
        return true;
    };
    DrawList list;
    auto quad = [&](float x0, float y0, float x1, float y1, Vec4 col,
                    std::shared_ptr<const CpuImage> tex) {
        auto b = uint32_t(list.vertices.size());
        list.vertices.push_back({{x0, y0}, {0, 1}, col});
        list.vertices.push_back({{x1, y0}, {1, 1}, col});
        list.vertices.push_back({{x1, y1}, {1, 0}, col});
        list.vertices.push_back({{x0, y1}, {0, 0}, col});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list.indices.push_back(b + i);
        list.batches.push_back({std::move(tex), {0, 0, -1, -1}, b / 4 * 6, 6});
    };
    quad(10, 10, 90, 50, {1, 0, 0, 1}, coverage);
    quad(150, 10, 190, 50, {1, 1, 1, 1}, onDemand);
    struct TestOverlay : EngineSystem, UiOverlay {
        const DrawList* list = nullptr;
        const DrawList* Overlay() const override { return list; }
    };
    Engine::Get().AddSystem<TestOverlay>().list = &list;
    Engine::Get().Frame(1.0 / 60);
    CpuImage img = Renderer::Current()->ReadPixels();
    int bottom = img.height - 1;
    EXPECT_TRUE(Near(img, 20, bottom - 30, {255, 0, 0}, 20)) << "covered: the vertex colour";
    EXPECT_TRUE(Near(img, 80, bottom - 30, {0, 0, 255}, 20)) << "clear: the background";
    EXPECT_TRUE(Near(img, 170, bottom - 30, {0, 255, 0}, 20)) << "made on demand";
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(onDemand->rgba.empty()) << "the pixels live on the GPU side only";
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(made, 1) << "an uploaded picture is not made again";
}

}  // namespace zarvel::test
