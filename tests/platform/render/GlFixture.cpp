/*
 * Tests draw into an off-screen texture and check its pixels here. The suite opens a hidden SDL
 * window and GL context that its cases share, and SetUp then gives a case a newly installed GL
 * renderer and reset render settings. A case calls MakeCamera first, because that fills target,
 * then adds objects and calls Draw, which runs one engine frame and reads target back. Near
 * compares a pixel of the result with a tolerance.
 */
#include "GlFixture.h"

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

namespace zarvel::test {
using namespace ::zarvel::platform;

void GlFixture::SetUpTestSuite() {
    Screen::width = 540;
    Screen::height = 960;
    SdlBackend::Options o;
    o.hidden = true;
    o.pace = false;
    // The same cases run a second time on an OpenGL ES 3.0 context.
    o.gles = std::getenv("ZARVEL_TEST_GLES") != nullptr;
    backend = std::make_unique<SdlBackend>(o);
    failure = backend->Init();
    // A null backend with failure still filled in is how SetUp knows to skip, and why.
    if (!failure.empty()) backend.reset();
}

void GlFixture::TearDownTestSuite() {
    Engine::Shutdown();
    backend.reset();
}

void GlFixture::SetUp() {
    if (!backend) GTEST_SKIP() << "no GL context can be made here: " << failure;
    if (std::getenv("ZARVEL_TEST_GLES")) {
        // Without this check the ES run could pass on a desktop GL context.
        ASSERT_NE(backend->glDescription().find("OpenGL ES"), std::string::npos)
            << backend->glDescription();
    }
    Engine::Shutdown();
    RenderSettings::Reset();
    auto err = Renderer::Install(true);
    ASSERT_EQ(err, "");
}

void GlFixture::TearDown() {
    Engine::Shutdown();
    RenderSettings::Reset();
}

Camera* GlFixture::MakeCamera(Vec3 pos, int size, Color background) {
    auto* go = GameObject::Create("Camera");
    go->transform().SetPosition(pos);
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = background;
    cam->fieldOfView = 60;
    // A second camera replaces target, so Draw reads the texture of the latest one.
    target = RenderTexture::Create(size, size);
    cam->targetTexture = target;
    return cam;
}

GameObject* GlFixture::MakeCube(Vec3 pos, float size, Color color, bool unlit, int layer) {
    // Cubes share this mesh across cases but get a material of their own, so a test may change one
    // cube's look alone.
    static MeshPtr cube = Mesh::Cube();
    auto* go = GameObject::Create("Cube");
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale(Vec3(size));
    go->SetLayer(layer);
    auto mat = Material::Create(color);
    mat->unlit = unlit;
    go->AddComponent<MeshRenderer>(cube, mat);
    return go;
}

CpuImage GlFixture::Draw() {
    Engine::Get().Frame(1.0 / 60);
    return target->ReadPixels();
}

Rgb At(const CpuImage& img, int x, int y) {
    const uint8_t* p = img.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const CpuImage& img, int x, int y, Rgb want, int tol) {
    // At has no range check, so this must come first.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " outside";
    Rgb got = At(img, x, y);
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << x << "," << y << " is (" << got.r << "," << got.g << "," << got.b
           << "), want (" << want.r << "," << want.g << "," << want.b << ") +-" << tol;
}

}  // namespace zarvel::test
