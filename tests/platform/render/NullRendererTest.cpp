/*
 * Most of these tests need no GL context: the renderer is installed without a GPU, frames are run,
 * and its pictures must be one flat colour taken from a camera while its counters still tell drawn
 * objects from culled ones. The rest check what feeds a renderer, namely layer masks, the winding,
 * normals and versions of meshes, and the sharing of meshes and materials between copies of a
 * model. One test makes the SDL backend fail on purpose and reads its message.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app/SdlBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelMeshes.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

namespace zarvel::platform {
namespace {

class NullRendererTest : public ::testing::Test {
protected:
    // Shutting down first drops objects an earlier test may have left in the engine, which would
    // otherwise be counted or become the main camera.
    void SetUp() override {
        Engine::Shutdown();
        RenderSettings::Reset();
        ASSERT_EQ(Renderer::Install(false), "");
    }
    void TearDown() override { Engine::Shutdown(); }
};

// Alpha is not compared, so a picture with the right colour but another alpha still counts as
// plain.
bool IsPlain(const CpuImage& img, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    if (img.width != w || img.height != h) return false;
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        if (img.rgba[i] != r || img.rgba[i + 1] != g || img.rgba[i + 2] != b) return false;
    return true;
}

TEST_F(NullRendererTest, RenderTextureShowsTheDrawingCamerasBackground) {
    auto rt = RenderTexture::Create(60, 80);
    EXPECT_TRUE(IsPlain(rt->ReadPixels(), 60, 80, 128, 128, 128));  // nothing drew yet
    auto* cam = GameObject::Create("RaceCam")->AddComponent<Camera>();
    cam->targetTexture = rt;
    cam->clearFlags = Camera::ClearFlags::SolidColor;
    cam->backgroundColor = {1, 0, 0, 1};
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(IsPlain(rt->ReadPixels(), 60, 80, 255, 0, 0));
    cam->clearFlags = Camera::ClearFlags::Sky;
    // The background colour is still red, so a green picture proves that the sky's horizon is used
    // once the clear flag is Sky.
    RenderSettings::sky->horizon = {0, 1, 0, 1};
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(IsPlain(rt->ReadPixels(), 60, 80, 0, 255, 0));
    EXPECT_FALSE(Renderer::Current()->gpu());
}

TEST_F(NullRendererTest, WindowPictureIsTheMainCamerasBackgroundAtScreenSize) {
    auto* a = GameObject::Create("A")->AddComponent<Camera>();
    a->clearFlags = Camera::ClearFlags::SolidColor;
    a->backgroundColor = {0, 0, 1, 1};
    auto* bGo = GameObject::Create("B");
    // A was created first and has no tag, so B can win by its tag but not by age.
    bGo->tag = "MainCamera";
    auto* b = bGo->AddComponent<Camera>();
    b->clearFlags = Camera::ClearFlags::SolidColor;
    b->backgroundColor = {1, 1, 0, 1};
    EXPECT_EQ(Camera::main(), b);
    Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(
        IsPlain(Renderer::Current()->ReadPixels(), Screen::width, Screen::height, 255, 255, 0));
}

TEST_F(NullRendererTest, CountsWhatEachCameraWouldDraw) {
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    // Bit 2 alone is set. Of the layers 0, 2, 2 and 5 below, two boxes are drawn and two are
    // culled, while all four stay registered.
    cam->cullingMask = 1u << 2;
    auto cube = Mesh::Cube();
    auto mat = Material::Create({1, 1, 1, 1});
    for (int layer : {0, 2, 2, 5}) {
        auto* go = GameObject::Create("Box");
        go->SetLayer(layer);
        go->AddComponent<MeshRenderer>(cube, mat);
    }
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(Renderer::Current()->stats().instances, 2);
    EXPECT_EQ(Renderer::Current()->stats().culled, 2);
    EXPECT_EQ(MeshRenderer::All().size(), 4u);
    Engine::Shutdown();
    EXPECT_TRUE(MeshRenderer::All().empty());  // destroyed renderers leave the list
}

TEST(CameraTest, CullingMaskHasOneBitPerLayer) {
    Camera c;
    struct Case {
        uint32_t mask;
        int layer;
        bool draws;
    };
    // Layers 32 and -1 have no bit in a 32 bit mask and must be refused even when every bit is
    // set. Shifting by such an amount would be undefined in C++.
    const Case cases[] = {{Layers::kAll, 0, true},  {Layers::kAll, 31, true},
                          {1u << 4, 4, true},       {1u << 4, 3, false},
                          {~(1u << 8), 8, false},   {Layers::kAll, 32, false},
                          {Layers::kAll, -1, false}};
    for (const auto& k : cases) {
        c.cullingMask = k.mask;
        EXPECT_EQ(c.Draws(k.layer), k.draws) << k.mask << " layer " << k.layer;
    }
}

TEST(MeshTest, PrimitivesAreClosedOutwardAndBounded) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        Vec3 size;
    };
    // The plane has no height and the quad no depth, hence the zero in their expected sizes.
    const Case cases[] = {{"cube", Mesh::Cube(), {1, 1, 1}},
                          {"plane", Mesh::Plane(4), {1, 0, 1}},
                          {"quad", Mesh::Quad(), {1, 1, 0}},
                          {"sphere", Mesh::Sphere(), {1, 1, 1}},
                          {"cylinder", Mesh::Cylinder(), {1, 1, 1}}};
    for (const auto& c : cases) {
        const MeshData& d = c.mesh->data();
        ASSERT_EQ(d.indices.size() % 3, 0u) << c.name;
        ASSERT_EQ(d.normals.size(), d.positions.size()) << c.name;
        Vec3 size = c.mesh->boundsMax() - c.mesh->boundsMin();
        // The length of the difference checks all three axes with one number.
        EXPECT_NEAR(glm::length(size - c.size), 0, 1e-3) << c.name;
        // Every triangle winds counter-clockwise seen from the side its normals face.
        for (size_t i = 0; i < d.indices.size(); i += 3) {
            Vec3 a = d.positions[d.indices[i]], b = d.positions[d.indices[i + 1]],
                 p = d.positions[d.indices[i + 2]];
            // The sum is left unnormalised because just the sign of its dot product with the face
            // direction matters.
            Vec3 n =
                d.normals[d.indices[i]] + d.normals[d.indices[i + 1]] + d.normals[d.indices[i + 2]];
            Vec3 face = glm::cross(b - a, p - a);
            // A triangle with no area has no direction, and its dot product of about zero would
            // fail the check below.
            if (glm::length(face) < 1e-7f) continue;  // a pole of the sphere
            ASSERT_GT(glm::dot(face, n), 0) << c.name << " triangle " << i / 3;
        }
    }
    EXPECT_NEAR(Mesh::Plane(1)->data().normals[0].y, 1, 1e-6);
    EXPECT_NEAR(Mesh::Quad()->data().normals[0].z, -1, 1e-6);  // faces a camera at -z
}

TEST(MeshTest, MissingNormalsAreComputedAndVersionsMove) {
    MeshData d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.indices = {0, 1, 2};
    Mesh m(d);
    ASSERT_EQ(m.data().normals.size(), 3u);
    // The edges run along +x and +y, and their cross product is +z.
    EXPECT_NEAR(m.data().normals[0].z, 1, 1e-6);
    auto v = m.version();
    // The data is the same as before, yet the version has to move: it follows the call, not a
    // comparison of contents.
    m.SetData(d);
    EXPECT_NE(m.version(), v);
}

TEST(SdlBackendTest, WithoutADisplayInitNamesXvfbRun) {
    // With these unset SDL finds no display and cannot be steered to another driver. They stay
    // unset for the rest of the process, so a later test that needs a window would be affected.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    SdlBackend backend;
    std::string err = backend.Init();
    EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
    // A backend whose Init failed must tell its caller to stop and not wait for events.
    EXPECT_FALSE(backend.PumpEvents());
}

}  // namespace
}  // namespace zarvel::platform

namespace zarvel::platform {
namespace {

TEST(ModelMeshesTest, NodesGetRenderersThatShareMeshesAcrossCopies) {
    Engine::Shutdown();
    ModelData model;
    model.name = "Coin";
    model.materials.push_back({"Gold", Color::FromHex(0xffc928), {}, nullptr, false, false});
    MeshData disc = Mesh::Cylinder(8)->data();
    // This is an index into model.materials, so the disc is gold.
    disc.material = 0;
    model.meshes.push_back(disc);
    MeshData rim = Mesh::Cube()->data();
    rim.material = 5;  // no such material: a plain grey one
    model.meshes.push_back(rim);
    // The root lists no meshes and must end up without a renderer. The face lists 0, 1 and 7, of
    // which two exist.
    model.nodes.push_back({"Root", -1, {}, {1, 0, 0, 0}, {1, 1, 1}, {}});
    model.nodes.push_back({"Face", 0, {}, {1, 0, 0, 0}, {1, 1, 1}, {0, 1, 7}});

    std::vector<MeshRenderer*> copies;
    for (int copy = 0; copy < 2; ++copy) {
        auto* root = GameObject::Create("Root");
        ModelMeshes::AddRenderers(root, model, model.nodes[0]);
        EXPECT_EQ(root->GetComponent<MeshRenderer>(), nullptr);
        auto* face = GameObject::Create("Face", &root->transform());
        ModelMeshes::AddRenderers(face, model, model.nodes[1]);
        auto rs = face->GetComponents<MeshRenderer>();
        ASSERT_EQ(rs.size(), 2u);  // index 7 does not exist and is skipped
        // The first renderer of both copies is kept so that their mesh and material pointers can
        // be compared after the loop.
        copies.push_back(rs[0]);
        EXPECT_EQ(rs[0]->material->color, Color::FromHex(0xffc928));
        // The rim's material index is out of range, and it must not fall back to the gold one.
        EXPECT_NE(rs[1]->material, rs[0]->material);
    }
    EXPECT_EQ(copies[0]->mesh, copies[1]->mesh);
    EXPECT_EQ(copies[0]->material, copies[1]->material);
    // A different model at a reused address is not mistaken for the old one.
    model.name = "Key";
    // Just the name differs while the model object and its meshes stay in place, so a cache keyed
    // by address alone would hand back the coin's disc.
    EXPECT_NE(ModelMeshes::MeshOf(model, 0), copies[0]->mesh);
    // Cached meshes outlive the objects that used them unless they are cleared here.
    ModelMeshes::Clear();
    Engine::Shutdown();
}

}  // namespace
}  // namespace zarvel::platform
